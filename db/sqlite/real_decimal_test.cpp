// REALs cut to 15 significant digits: binary noise goes, exact and short
// values stay bit for bit, and the edges of the double range hold.
#include "db/sqlite/real_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace db::sqlite {
namespace {

TEST(RealDecimal, CutsBinaryNoiseAndKeepsShortValues) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    const char* id;
    double read;
    double expected;
  } cases[] = {
      {"tare-sum", 0.9 + 0.05, 0.95},
      {"tare-sum-negative", -0.9 - 0.05, -0.95},
      {"tenth-sum", 0.1 + 0.2, 0.3},
      {"box-count-times-weight", 1.15 * 100, 115},
      {"large-weight", 123456789.123 * 3, 370370367.369},
      {"third", 1.0 / 3, 0.333333333333333},
      {"tiny", 1e-20, 1e-20},
      {"subnormal", 5e-324, 5e-324},
      {"short", 1234.5, 1234.5},
      {"decimal-literal", 2.675, 2.675},
      {"fifteen-digits", 0.123456789012345, 0.123456789012345},
      {"exact-integer", 9007199254740991.0, 9007199254740991.0},
      {"large-whole", 1e300, 1e300},
      // The 15-digit rounding of the largest double lies past it.
      {"largest", kMax, kMax},
      {"infinity", -kInf, -kInf},
      {"negative-zero", -0.0, -0.0},
  };
  for (const auto& c : cases) {
    const double got = real_decimal(c.read);
    EXPECT_EQ(got, c.expected) << c.id;
    EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.id;
  }
  EXPECT_TRUE(std::isnan(real_decimal(std::nan(""))));
}

// The value the 15-digit text gives back, as Oracle's functions read it; the
// quick test for short values must never answer differently.
double by_text(double d) {
  char text[kRealTextSize];
  bool rounded = false;
  const char* last = real_decimal_text(d, text, rounded);
  double out = d;
  if (rounded && std::from_chars(text, last, out).ec != std::errc()) out = d;
  return out;
}

TEST(RealDecimal, AgreesWithTheDecimalTextOnEveryShape) {
  std::mt19937_64 random(20261214);
  const auto decimal = [&](int digits, int exponent) {
    std::string text = std::to_string(random() % 100000000000000000ull).substr(0, digits);
    text += "e" + std::to_string(exponent);
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
  };
  for (int i = 0; i < 100000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    const int exponent = static_cast<int>(random() % 70) - 30;
    double d = decimal(digits, exponent);
    if (i % 3 == 1) d += decimal(digits, exponent - static_cast<int>(random() % 4));  // sums
    if (i % 3 == 2) {
      const std::uint64_t bits = random();
      std::memcpy(&d, &bits, sizeof d);  // any double at all
    }
    if (i % 2) d = -d;
    const double got = real_decimal(d), expected = by_text(d);
    if (std::isnan(expected)) continue;
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << "value " << d << " gave " << got << ", its 15-digit text " << expected;
  }
}

}  // namespace
}  // namespace db::sqlite
