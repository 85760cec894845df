// Reading the values the stock terminals send: identifiers as text, numbers
// that must be numbers, and the rows of a change set.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/value.h"
#include "frame/error.h"
#include "frame/table.h"

namespace services::estoque {

// An empty identifier from the terminal means "none given".
inline db::Value text_or_null(const std::string& text) {
  return text.empty() ? db::Value() : db::Value(text);
}

// A whole number written by a terminal (blanks around it allowed); nothing
// when the text is not one.
inline bool parse_integer(std::string_view text, std::int64_t& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// A number the operation cannot do without: a text that is none fails with
// the conversion message terminals know.
inline std::int64_t integer_of(std::string_view text) {
  std::int64_t value = 0;
  if (!parse_integer(text, value))
    throw frame::Error("'" + std::string(text) + "' is not a valid integer value",
                       frame::ErrorKind::BadArgument);
  return value;
}

// A number where a text that is none stands for 0 ("every pallet").
inline std::int64_t integer_or_zero(std::string_view text) {
  std::int64_t value = 0;
  return parse_integer(text, value) ? value : 0;
}

// Identifiers shown in messages: whole numbers without decimals.
inline std::string id_text(const db::Value& v) {
  if (v.is_null()) return "0";
  const double d = v.as_double();
  if (d == static_cast<double>(static_cast<std::int64_t>(d)))
    return std::to_string(static_cast<std::int64_t>(d));
  return v.as_text();
}

// A value of a change-set row by field name; null when the set lacks it.
inline db::Value field_value(const frame::Table& t, const frame::Row& row, std::string_view field) {
  const int i = t.field_index(field);
  if (i < 0 || static_cast<std::size_t>(i) >= row.current.size()) return db::Value();
  return row.current[static_cast<std::size_t>(i)];
}

}  // namespace services::estoque
