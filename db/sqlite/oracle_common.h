// Pieces shared by the Oracle function files: Oracle-style errors, exact
// decimal digits of a number, and UTF-8 character positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite/oracle_functions.h"
#include "db/value.h"

namespace db::sqlite {

// Throws db::Error carrying "ORA-<code>: <text>" and the native code.
[[noreturn]] void ora_error(int code, std::string_view text);

// A number as its decimal digits: value = 0.<digits> x 10^point, so point is
// the count of integer digits. Built from a double's shortest round-trip
// text cut to 15 significant digits (real_decimal.h), so 2.675 is the decimal
// 2.675 the statement wrote, not its binary neighbour, and 0.9 + 0.05 is 0.95.
// Zero has no digits.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros
  int point = 0;

  static Decimal from_double(double d);
  static Decimal from_integer(std::int64_t i);
  // Number value (Integer or Decimal); a Value of another type is a precondition failure.
  static Decimal from_value(const Value& v);

  bool is_zero() const { return digits.empty(); }
  // Half away from zero at `decimals` places after the point (negative: before it).
  void round(int decimals);
  void truncate(int decimals);
  // Integer part digits ("" for zero) and exactly `count` fraction digits.
  std::string integer_digits() const;
  std::string fraction_digits(int count) const;
  // Count of significant fraction digits.
  int scale() const;
  double to_double() const;
  // Integer when whole and within 64 bits, else a double.
  Value to_value() const;
  // Strips leading and trailing zeros (and the sign of zero).
  void normalize();
};

// UTF-8: characters are code points; a malformed byte counts as a character.
std::size_t utf8_length(std::string_view s);
// Byte offset of the character with 0-based index `index` (s.size() when past the end).
std::size_t utf8_offset(std::string_view s, std::size_t index);
// The characters of s, each as its bytes.
std::vector<std::string_view> utf8_split(std::string_view s);

// Number formats (oracle_number_format.cpp).
bool is_number_format(std::string_view format);
std::string format_number(const Decimal& d, std::string_view format, const Nls& nls);
std::string number_text(const Decimal& d, const Nls& nls);  // TO_CHAR without a format
Value parse_number(std::string_view text, const Nls& nls);  // TO_NUMBER without a format
Value parse_number(std::string_view text, std::string_view format, const Nls& nls);

// Date formats (oracle_date_format.cpp).
std::string format_date(DateTime d, std::string_view format, const Nls& nls);
DateTime parse_date(std::string_view text, std::string_view format, const Nls& nls);
int days_in_month(int year, int month);
// Day of week, 0 = Sunday.
int day_of_week(DateTime d);
// Index 0-6 (Sunday first) of a day name or abbreviation in either language, -1 if none.
int find_day_name(std::string_view name, const Nls& nls);

// Number functions (oracle_numbers.cpp); arguments are numbers already.
Value abs_number(const Value& v);
Value sign_number(const Value& v);
Value floor_number(const Value& v);
Value ceil_number(const Value& v);
Value power_number(const Value& a, const Value& b);
Value sqrt_number(const Value& v);

}  // namespace db::sqlite
