// Pieces of the table storage reader shared by the whole-document reader and
// the streaming reader of large change sets; not for use elsewhere.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/table.h"
#include "frame/table_codec.h"

namespace frame {
namespace codec_detail {

// Where in the document a value is being read, for the error message.
struct Place {
  const std::string* table = nullptr;
  const std::string* column = nullptr;
  std::int64_t row_id = -1;
};

[[noreturn]] void fail(const Place& at, const std::string& what);

// A value of a column of the given type, checked as the format demands.
db::Value value_from_json(const nlohmann::ordered_json& v, db::DataType type, const Place& at);
// A value as the document writes it (null, an integer or a text).
nlohmann::ordered_json value_to_json(const db::Value& value, db::DataType type, const Place& at);
const char* written_type_name(db::DataType type);
// A date as the document writes it: "yyyymmddThhnnss[.zzz]".
std::string format_datetime(const db::DateTime& dt);
Field column_from_json(const nlohmann::ordered_json& c, Place at);
const char* state_name(RowState state);

// Rows already read (by the streaming reader), with their RowIDs.
struct StreamedRows {
  std::vector<Row> rows;
  std::unordered_map<std::int64_t, std::size_t> by_row_id;
};

// The document reader; with `streamed`, the table object carries no RowList
// and its rows are the streamed ones.
Table table_from_document(const nlohmann::ordered_json& document, const CodecLimits& limits,
                          StreamedRows* streamed);

}  // namespace codec_detail

// Reads a table storage document in one pass, building the rows directly
// instead of a JSON tree. Takes only documents in the usual shape (columns
// before rows, nothing doubtful); nullopt for anything else, which the
// whole-document reader then reads (and words the error of).
std::optional<Table> decode_table_streaming(std::string_view document, const CodecLimits& limits);

}  // namespace frame
