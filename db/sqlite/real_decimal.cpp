// REALs read back as decimals of at most 15 significant digits.
#include "db/sqlite/real_decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace db::sqlite {

namespace {

// The powers of ten a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// True when `a` (positive, normal) is the double nearest to a decimal of at
// most 15 significant digits, decided without writing its text: scale it to
// 15 integer digits, round, scale back. With an exact power of ten and an
// integer below 2^53 the way back is one correctly rounded operation, so
// getting `a` again proves a short decimal reads as `a`. Weights, prices and
// tares as the plant writes them all pass here; false only means "ask
// to_chars" (binary noise, or magnitudes past 1e-8 .. 1e36).
bool short_by_scaling(double a) {
  const int binary = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
  // floor(binary * log10(2)), which is floor(log10(a)) or one below it.
  const int decimal = (binary * 78913) >> 18;
  int k = 14 - decimal;
  if (k < -22 || k > 22) return false;
  double m = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
  if (m >= 1e15) {
    if (--k < -22) return false;
    m = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
  }
  const double r = std::rint(m);
  return (k >= 0 ? r / kPow10[k] : r * kPow10[-k]) == a;
}

// Whole values below 2^53 are exact integers (ids, counts, whole kilos), all
// of their digits are the number's own.
bool exact_integer(double d) {
  return std::fabs(d) < 9007199254740992.0 && d == std::trunc(d);
}

}  // namespace

char* real_decimal_text(double d, char* out, bool& rounded) {
  char* const end = out + kRealTextSize;
  char* last = std::to_chars(out, end, d, std::chars_format::scientific).ptr;
  rounded = false;
  if (exact_integer(d)) return last;
  int digits = 0;
  for (const char* p = out; p != last && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
  rounded = digits > kRealDigits;
  if (rounded)
    last = std::to_chars(out, end, d, std::chars_format::scientific, kRealDigits - 1).ptr;
  return last;
}

double real_decimal(double d) {
  if (exact_integer(d)) return d;
  const double a = std::fabs(d);
  if (std::isnormal(a) && short_by_scaling(a)) return d;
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
