// Regional formats of dates and numbers.
#include "frame/regional.h"

#include <gtest/gtest.h>

#include "frame/error.h"

namespace {

// The default RegionalSettings act as the Brazilian settings here: day/month/year with slashes, a
// comma for decimals and a period between digit groups, as the expected texts show.
TEST(Regional, FormatsBrazilianDatesAndNumbers) {
  const frame::RegionalSettings br;
  // A date-time at exactly midnight is written as the date alone, with no time part.
  EXPECT_EQ(frame::format_datetime(db::DateTime::from_parts(2026, 3, 9), br), "09/03/2026");
  EXPECT_EQ(frame::format_datetime(db::DateTime::from_parts(2026, 3, 9, 7, 5, 3), br),
            "09/03/2026 07:05:03");
  EXPECT_EQ(frame::format_date(db::DateTime::from_parts(2026, 12, 31, 23, 59, 59), br),
            "31/12/2026");
  // format_number writes no thousands separator, although parse_number accepts one.
  EXPECT_EQ(frame::format_number(1234.5, br), "1234,5");

  // "1.234,5" reads as 1234.5 because the period only splits digit groups and the comma starts the
  // fraction.
  EXPECT_EQ(frame::parse_number("1.234,5", br), 1234.5);
  EXPECT_EQ(frame::parse_number("-0,125", br), -0.125);
  // A trailing non-digit refuses the whole text; the readable prefix 12,5 is not returned.
  EXPECT_FALSE(frame::parse_number("12,5x", br));
  EXPECT_FALSE(frame::parse_number("", br));
}

// Dates are read in the configured short date format only; a time follows
// only where a date-time is read. Nothing else is guessed: a terminal that
// sends 14-12-2026 gets the conversion message, not some other day's data.
TEST(Regional, ReadsDatesInTheShortDateFormatOnly) {
  // Each of these settings objects changes only the short date format and keeps every other
  // default.
  frame::RegionalSettings iso;
  iso.short_date_format = "yyyy-mm-dd";
  frame::RegionalSettings us_short;
  us_short.short_date_format = "m/d/yy";
  const frame::RegionalSettings br;
  // Builds an optional DateTime, so expectations compare directly with the parsers' optionals; the
  // time defaults to midnight.
  const auto day = [](int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return std::optional(db::DateTime::from_parts(y, m, d, h, n, s));
  };
  const std::optional<db::DateTime> none;
  // Each case gives the expected result of both parsers, because a text with a time part reads
  // only as a date-time and never as a date.
  struct Case {
    const frame::RegionalSettings& regional;
    std::string_view text;
    std::optional<db::DateTime> date;      // parse_date
    std::optional<db::DateTime> datetime;  // parse_datetime
  };
  // Under dd/mm/yyyy, a one-digit day or month is accepted, but a two-digit year, a five-digit
  // year or a three-digit day is refused, and a time must include seconds. Under m/d/yy, 99 reads
  // as 1999 and 26 reads as 2026.
  const Case cases[] = {
      {br, "09/03/2026", day(2026, 3, 9), day(2026, 3, 9)},
      {br, "9/3/2026", day(2026, 3, 9), day(2026, 3, 9)},
      {br, "29/02/2028", day(2028, 2, 29), day(2028, 2, 29)},
      {br, "09/03/2026 07:05:03", none, day(2026, 3, 9, 7, 5, 3)},
      {br, "09/03/2026 7:5:3", none, day(2026, 3, 9, 7, 5, 3)},
      // Other separators, orders and shapes than the configured one.
      {br, "14-12-2026", none, none},
      {br, "14.12.2026", none, none},
      {br, "14 12 2026", none, none},
      {br, "14:12:2026", none, none},
      {br, "2026/12/14", none, none},
      {br, "14/12/26", none, none},
      {br, "14/12/02026", none, none},
      {br, "014/12/2026", none, none},
      {br, " 14/12/2026", none, none},
      {br, "14/12/2026 ", none, none},
      {br, "14/12/2026 07:05", none, none},
      {br, "14/12/2026T07:05:03", none, none},
      {br, "14/12", none, none},
      {br, "", none, none},
      {br, "ab/cd/efgh", none, none},
      // Days that do not exist.
      {br, "31/02/2026", none, none},
      {br, "29/02/2025", none, none},
      {br, "09/13/2026", none, none},
      {br, "00/12/2026", none, none},
      {br, "14/12/2026 24:00:00", none, none},
      // Other configured formats.
      {iso, "2026-12-14", day(2026, 12, 14), day(2026, 12, 14)},
      {iso, "14/12/2026", none, none},
      {us_short, "12/14/26", day(2026, 12, 14), day(2026, 12, 14)},
      {us_short, "12/14/99", day(1999, 12, 14), day(1999, 12, 14)},
      {us_short, "12/14/2026", none, none},
  };
  // Both parsers run on every text, so this one loop catches a text that one parser accepts and
  // the other refuses.
  for (const Case& c : cases) {
    EXPECT_EQ(frame::parse_date(c.text, c.regional), c.date) << "date: " << c.text;
    EXPECT_EQ(frame::parse_datetime(c.text, c.regional), c.datetime) << "date-time: " << c.text;
  }
}

// The message quotes the text exactly as it was sent, and the error kind is BadArgument.
TEST(Regional, ADateArgumentThatDoesNotReadFailsWithTheConversionMessage) {
  const frame::RegionalSettings br;
  EXPECT_EQ(frame::date_argument("14/12/2026", br), db::DateTime::from_parts(2026, 12, 14));
  try {
    frame::date_argument("14-12-2026", br);
    // Reached only when date_argument returns instead of throwing.
    FAIL() << "a date in another format was read";
  } catch (const frame::Error& e) {
    EXPECT_STREQ(e.what(), "'14-12-2026' is not a valid date");
    EXPECT_EQ(e.kind(), frame::ErrorKind::BadArgument);
  }
}

}  // namespace
