// REALs cut to 15 significant digits: binary noise goes, exact and short
// values stay bit for bit, and the edges of the double range hold.
#include "db/sqlite/real_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace db::sqlite
