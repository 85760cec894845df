// Merging a label template's body with the rows of its data query: the text
// the plant's label printers receive. Operations reach it through
// frame/labels.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frame/labels.h"
#include "frame/settings.h"
#include "frame/table.h"

namespace frame {

// A merged label above this size fails the merge: values that carry further
// placeholders could otherwise multiply a label without end. Labels with
// embedded graphics stay far below it; a plain label is a few kilobytes.
inline constexpr std::size_t kMaxLabelBytes = 4u * 1024 * 1024;

// The body with every "<<" + column name + ">>" (any letter case) replaced by
// the row's value as text, column by column in column order, each column on
// the text produced so far: a value holding a later column's placeholder is
// replaced again, one holding an earlier column's is not, and a placeholder
// that names no column stays. Null is empty; numbers and dates take the
// regional format. Throws frame::Error past kMaxLabelBytes.
std::string merge_label(std::string_view body, const Table& data, const Row& row,
                        const RegionalSettings& regional);

// The labels of a data query's rows in the given scope.
std::vector<std::string> merge_labels(std::string_view body, const Table& data, LabelRows rows,
                                      const RegionalSettings& regional,
                                      LineBreaks breaks = LineBreaks::AsWritten);

std::string crlf_line_breaks(std::string_view text);

}  // namespace frame
