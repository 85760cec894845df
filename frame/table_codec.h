// One table on the wire: the JSON table storage document (columns with their
// provider flags, rows with their states and original values, the change
// journal), compressed with zlib and written as Base64 in 76-column lines.
// docs/wire-format.md describes the format for terminal developers.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/table.h"

namespace frame {

// Bounds on what one decoded table may cost; input past them is refused
// with a clear error instead of exhausting the server.
struct CodecLimits {
  std::size_t max_inflated_bytes = 256u * 1024 * 1024;  // JSON document of one table
  int max_json_depth = 64;
  std::size_t max_columns = 4096;
  std::size_t max_rows = 10'000'000;
};

// The table storage document. A read result (all rows unchanged) gives
// unchanged rows and an empty journal; a change set gives each row's state,
// its original values and the journal in change order. Throws frame::Error
// naming table, column and row when a value does not fit its column.
nlohmann::ordered_json table_to_json(const Table& table);

// Reads a table storage document holding exactly one table, checking every
// column type, value, row state, RowID and journal entry. Throws
// frame::Error (BadArgument) naming table, column and row.
Table table_from_json(const nlohmann::ordered_json& document, const CodecLimits& limits);

// The document as text, as table_to_json(table) would dump it (text that is
// not UTF-8 written with replacement characters).
std::string table_document_text(const Table& table);
// The same into `out` (replacing its content, keeping its capacity).
void table_document_text(const Table& table, std::string& out);

// The document in its two parts, for compressing the first once per table
// shape: the head (up to the row list, from the table's name, source and
// columns only) into `out`, and the rest appended to `out`. False when the
// text is the tree's to write (table_document_text).
bool table_document_head(const Table& table, std::string& out);
bool table_document_rows(const Table& table, std::string& out);

// Document text -> zlib -> Base64 lines: the string a result list carries.
std::string encode_table(const Table& table);

// Reverses encode_table; never trusts the input. inflated_bytes, when given,
// receives the size of the inflated document.
Table decode_table(std::string_view text, const CodecLimits& limits,
                   std::size_t* inflated_bytes = nullptr);

// Parses JSON text with the depth cap of the limits; throws frame::Error
// (BadArgument) on text that is not one JSON value.
nlohmann::ordered_json parse_table_json(std::string_view text, const CodecLimits& limits);

}  // namespace frame
