// REALs read back as decimals of at most 15 significant digits.
#include "db/sqlite/real_decimal.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace db::sqlite {

char* real_decimal_text(double d, char* out, bool& rounded) {
  char* const end = out + kRealTextSize;
  char* last = std::to_chars(out, end, d, std::chars_format::scientific).ptr;
  int digits = 0;
  for (const char* p = out; p != last && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
  rounded = digits > kRealDigits;
  if (rounded)
    last = std::to_chars(out, end, d, std::chars_format::scientific, kRealDigits - 1).ptr;
  return last;
}

double real_decimal(double d) {
  // Whole values below 2^53 are exact integers: ids, counts, whole kilos.
  if (std::fabs(d) < 9007199254740992.0 && d == std::trunc(d)) return d;
  char text[kRealTextSize];
  bool rounded = false;
  const char* last = real_decimal_text(d, text, rounded);
  if (!rounded) return d;
  double shorter = d;
  // Near the largest double, the rounded text can lie past it; keep d then.
  const auto res = std::from_chars(text, last, shorter);
  return res.ec == std::errc() ? shorter : d;
}

}  // namespace db::sqlite
