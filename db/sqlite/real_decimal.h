// REALs read back as the decimals they stand for. Oracle computes the plant's
// NUMBER arithmetic in decimal; SQLite computes it in binary, so a tare sum
// 0.9 + 0.05 comes out as 0.9500000000000001 where Oracle answers 0.95. A
// double holds 15 significant decimal digits exactly, so a REAL is read to at
// most 15 of them: the binary noise past them goes, every decimal the plant
// writes (weights, prices, tares) stays as written.
#pragma once

#include <cstddef>

namespace db::sqlite {

inline constexpr int kRealDigits = 15;
// Room for the scientific text of any double ("-1.23456789012345e-308").
inline constexpr std::size_t kRealTextSize = 32;

// Writes `d` in scientific form ("9.5e-01") with its shortest round-trip
// digits, or rounded to kRealDigits significant digits when it has more and
// is not an exact integer (below 2^53); `out` holds kRealTextSize
// characters. Returns the end of the text. A value that is not finite
// writes the library's "inf"/"nan".
char* real_decimal_text(double d, char* out, bool& rounded);

// The value real_decimal_text writes, read back: `d` rounded to kRealDigits
// significant digits; `d` itself when it is an exact integer, already short,
// or not finite. Short values are recognised in a few nanoseconds without
// any text; only long ones (binary noise) pay for writing and parsing it.
double real_decimal(double d);

}  // namespace db::sqlite
