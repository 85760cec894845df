// The shipping dock's argument conversions and change-set row reads.
#include "services/shipping/expedicao_valores.h"

#include <charconv>

#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/regional.h"

namespace services::expedicao {

std::int64_t inteiro_estrito(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12a" yields 12 with p pointing at
  // 'a'; comparing p with end rejects such trailing text. A value beyond the int64 range sets ec
  // to result_out_of_range and fails here too.
  if (text.empty() || ec != std::errc() || p != end)
    throw frame::Error("'" + std::string(text) + "' is not a valid integer value",
                       frame::ErrorKind::BadArgument);
  return value;
}

db::Value numero_texto(std::string_view text, const frame::RegionalSettings& regional) {
  // An empty optional is the only failure signal from parse_number, so any text it cannot read in
  // the regional format becomes BadArgument.
  const auto number = frame::parse_number(text, regional);
  if (!number)
    throw frame::Error("'" + std::string(text) + "' is not a valid floating point value",
                       frame::ErrorKind::BadArgument);
  return frame::identifier_value(*number);
}

db::Value valor_linha(const frame::Table& t, const frame::Row& row, std::string_view field,
                      bool original) {
  const int i = t.field_index(field);
  // A deleted row is always read from its original values, even when the caller asks for the
  // current ones.
  const auto& values =
      original || row.state == frame::RowState::Deleted ? row.original : row.current;
  // A negative index means the table has no such column. The size check also covers a row holding
  // fewer values than the table has fields; both cases give a null value instead of an
  // out-of-range read.
  if (i < 0 || static_cast<std::size_t>(i) >= values.size()) return db::Value();
  return values[static_cast<std::size_t>(i)];
}

bool marcado(const db::Value& flag) {
  if (flag.is_null()) return false;
  // Text counts only when it is exactly "1", so "1.0" or " 1" read as unmarked. Any other value
  // goes through as_double, where 1 or 1.0 is marked and 0 or 2 is not.
  if (flag.is_text()) return flag.text() == "1";
  return flag.as_double() == 1.0;
}

}  // namespace services::expedicao
