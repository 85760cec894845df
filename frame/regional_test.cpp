// Regional formats of dates and numbers.
#include "frame/regional.h"

#include <gtest/gtest.h>

namespace {

TEST(Regional, FormatsAndReadsBrazilianDatesAndNumbers) {
  const frame::RegionalSettings br;
  EXPECT_EQ(frame::format_datetime(db::DateTime::from_parts(2026, 3, 9), br), "09/03/2026");
  EXPECT_EQ(frame::format_datetime(db::DateTime::from_parts(2026, 3, 9, 7, 5, 3), br),
            "09/03/2026 07:05:03");
  EXPECT_EQ(frame::format_date(db::DateTime::from_parts(2026, 12, 31, 23, 59, 59), br),
            "31/12/2026");
  EXPECT_EQ(frame::format_number(1234.5, br), "1234,5");

  EXPECT_EQ(frame::parse_datetime("09/03/2026", br), db::DateTime::from_parts(2026, 3, 9));
  EXPECT_EQ(frame::parse_datetime("09/03/2026 07:05:03", br),
            db::DateTime::from_parts(2026, 3, 9, 7, 5, 3));
  for (const char* bad :
       {"31/02/2026", "2026-03-09x", "", "09/13/2026", "29/02/2025", "ab/cd/efgh"})
    EXPECT_FALSE(frame::parse_datetime(bad, br)) << bad;

  EXPECT_EQ(frame::parse_number("1.234,5", br), 1234.5);
  EXPECT_EQ(frame::parse_number("-0,125", br), -0.125);
  EXPECT_FALSE(frame::parse_number("12,5x", br));
  EXPECT_FALSE(frame::parse_number("", br));
}

}  // namespace
