// Quotes of outside values in messages stay short.
#include "db/input_excerpt.h"

#include <gtest/gtest.h>

namespace {

TEST(InputExcerpt, ShortValuesWholeLongOnesCutBetweenCharacters) {
  EXPECT_EQ(db::input_excerpt("9223372036854779904"), "9223372036854779904");
  EXPECT_EQ(db::input_excerpt(std::string(200, 'a')), std::string(200, 'a'));
  EXPECT_EQ(db::input_excerpt(std::string(60'000'000, 'a')),
            std::string(200, 'a') + "... (cortado; 60000000 bytes)");
  // "ç" is two bytes: the one that would straddle the cut is left out whole.
  std::string accented(199, 'a');
  for (int i = 0; i < 10; ++i) accented += "ç";
  EXPECT_EQ(db::input_excerpt(accented), std::string(199, 'a') + "... (cortado; 219 bytes)");
}

}  // namespace
