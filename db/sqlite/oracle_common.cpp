// Oracle-style errors, exact decimal digits of numbers, UTF-8 positions.
#include "db/sqlite/oracle_common.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "db/error.h"
#include "db/sqlite/real_decimal.h"

namespace db::sqlite {

// Zero-pads the code to at least five digits, so code 932 gives "ORA-00932: ", and the plain code
// also goes to Error as its native code.
void ora_error(int code, std::string_view text) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
  throw Error(Error::Kind::Database, prefix + std::string(text), code);
}

// Dropping leading zeros shifts the digits left, so point falls by their count: digits "0025" with
// point 2 (0.0025 x 10^2 = 0.25) become "25" with point 0. Trailing zeros change nothing, so they
// go without touching point. An empty result is made canonical zero: point 0 and not negative.
void Decimal::normalize() {
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  point -= static_cast<int>(lead);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) {
    point = 0;
    negative = false;
  }
}

Decimal Decimal::from_double(double d) {
  Decimal r;
  // Zero, NaN and both infinities all give the empty Decimal, which is zero.
  if (d == 0 || !std::isfinite(d)) return r;
  // Shortest round-trip text in scientific form ("2.675e+00"), at most 15
  // significant digits, so that 0.9 + 0.05 reads as 0.95 as in Oracle.
  char buffer[kRealTextSize];
  bool rounded = false;
  const char* last = real_decimal_text(d, buffer, rounded);
  const std::string_view text(buffer, static_cast<std::size_t>(last - buffer));
  std::size_t i = 0;
  if (text[i] == '-') {
    r.negative = true;
    ++i;
  }
  // Copies the mantissa digits, skipping the decimal point, up to the 'e'.
  for (; i < text.size() && text[i] != 'e'; ++i)
    if (text[i] != '.') r.digits += text[i];
  int exponent = 0;
  // std::from_chars rejects a leading '+', so the exponent is read from one character further on
  // when one is present.
  std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
  // Text d.ddd e X is 0.dddd x 10^(X+1): "2.675e+00" gives digits "2675" and point 1.
  r.point = exponent + 1;
  r.normalize();
  return r;
}

Decimal Decimal::from_integer(std::int64_t i) {
  Decimal r;
  r.negative = i < 0;
  // Negates in unsigned arithmetic, so the magnitude of the most negative int64 fits without
  // signed overflow.
  const std::uint64_t magnitude =
      i < 0 ? ~static_cast<std::uint64_t>(i) + 1 : static_cast<std::uint64_t>(i);
  r.digits = std::to_string(magnitude);
  // Every digit is an integer digit; normalize then drops trailing zeros, so 1200 becomes "12"
  // with point 4.
  r.point = static_cast<int>(r.digits.size());
  r.normalize();
  return r;
}

Decimal Decimal::from_value(const Value& v) {
  return v.is_integer() ? from_integer(v.integer()) : from_double(v.as_double());
}

void Decimal::round(int decimals) {
  // keep is how many leading digits survive. For 2.675 (digits "2675", point 1), round(2) gives
  // keep 3; the digit at index 3 is '5', so the result rounds up to "268", which is 2.68.
  const long keep = static_cast<long>(point) + decimals;
  // When keep is 0, digit 0 still decides, so 0.6 rounds to 1. When keep is negative, every digit
  // lies below the rounding place and the result is zero.
  if (keep < 0 || digits.empty()) {
    *this = Decimal{};
    return;
  }
  if (keep >= static_cast<long>(digits.size())) return;
  const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
  digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++point;
    } else {
      ++digits[i - 1];
    }
  }
  // Drops the zeros the carry left behind.
  normalize();
}

void Decimal::truncate(int decimals) {
  const long keep = static_cast<long>(point) + decimals;
  // Unlike round, no digit past the cut is looked at, so keep 0 already yields zero.
  if (keep <= 0) {
    *this = Decimal{};
    return;
  }
  if (keep < static_cast<long>(digits.size())) digits.resize(static_cast<std::size_t>(keep));
  normalize();
}

std::string Decimal::integer_digits() const {
  if (point <= 0) return std::string();
  std::string r = digits.substr(0, static_cast<std::size_t>(point));
  // Pads when point exceeds the digit count: "12" with point 4 gives "1200".
  r.append(static_cast<std::size_t>(point) - r.size(), '0');
  return r;
}

std::string Decimal::fraction_digits(int count) const {
  std::string r;
  for (int i = 0; i < count; ++i) {
    // Fraction digit i sits at index point + i. Indices before the first digit or past the last
    // read as '0': 0.05 is "5" with point -1, so fraction_digits(3) gives "050".
    const long index = static_cast<long>(point) + i;
    r += index >= 0 && index < static_cast<long>(digits.size())
             ? digits[static_cast<std::size_t>(index)]
             : '0';
  }
  return r;
}

int Decimal::scale() const {
  const int s = static_cast<int>(digits.size()) - point;
  return s > 0 ? s : 0;
}

double Decimal::to_double() const {
  if (digits.empty()) return 0;
  // Writes the value in the 0.<digits> x 10^point form and lets from_chars parse it; on failure d
  // stays 0.
  const std::string text = (negative ? "-0." : "0.") + digits + "e" + std::to_string(point);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

Value Decimal::to_value() const {
  // A point of at most 18 means at most 18 integer digits, so the accumulation below cannot
  // overflow int64.
  if (scale() == 0 && point <= 18) {
    std::int64_t r = 0;
    for (char c : integer_digits()) r = r * 10 + (c - '0');
    return Value(negative ? -r : r);
  }
  return Value(to_double());
}

namespace {
bool is_continuation(char c) {
  // UTF-8 continuation bytes have the bit pattern 10xxxxxx.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i == 0 || !is_continuation(s[i])) ++n;
  return n;
}

std::size_t utf8_offset(std::string_view s, std::size_t index) {
  std::size_t i = 0;
  // Each step passes one lead byte and its continuation bytes. An index past the last character
  // stops at s.size().
  while (i < s.size() && index > 0) {
    ++i;
    while (i < s.size() && is_continuation(s[i])) ++i;
    --index;
  }
  return i;
}

std::vector<std::string_view> utf8_split(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    // Each piece is one lead byte plus the continuation bytes after it.
    std::size_t j = i + 1;
    while (j < s.size() && is_continuation(s[j])) ++j;
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace db::sqlite
