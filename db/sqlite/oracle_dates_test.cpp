// TRUNC and ROUND of dates, MONTHS_BETWEEN, ADD_MONTHS, LAST_DAY and NEXT_DAY,
// and how a REAL day number is told from a plain number.
#include "db/sqlite/oracle_test_support.h"

namespace db::sqlite {
namespace {

using testing::Case;
using testing::OracleDb;

// Tuesday, 5 March 2024, 14:07:09.
#define D "to_date('05/03/2024 14:07:09','dd/mm/yyyy hh24:mi:ss')"
// A date at midnight from DD/MM/YYYY text, for cases where the time of day must not matter.
#define DAY(text) "to_date('" text "','DD/MM/YYYY')"
// Shows the seconds too, so a case checks both the date and what happened to the time of day.
#define SHOW(x) "to_char(" x ",'DD/MM/YYYY HH24:MI:SS')"

// D is a Tuesday. 'D' and 'DAY' expecting Sunday 3 March show that this database's week starts on
// Sunday, while 'IW' goes to Monday 4 March. 'WW' lands on 4 March because nine full weeks from 1
// January end there.
TEST(OracleDates, TruncAndRound) {
  const Case cases[] = {
      {"trunc-day", SHOW("trunc(" D ")"), "'05/03/2024 00:00:00'"},
      {"trunc-dd", SHOW("trunc(" D ",'DD')"), "'05/03/2024 00:00:00'"},
      {"trunc-mm", SHOW("trunc(" D ",'MM')"), "'01/03/2024 00:00:00'"},
      {"trunc-yyyy", SHOW("trunc(" D ",'YYYY')"), "'01/01/2024 00:00:00'"},
      {"trunc-q", SHOW("trunc(" D ",'Q')"), "'01/01/2024 00:00:00'"},
      {"trunc-hh", SHOW("trunc(" D ",'HH')"), "'05/03/2024 14:00:00'"},
      {"trunc-mi", SHOW("trunc(" D ",'MI')"), "'05/03/2024 14:07:00'"},
      {"trunc-d-sunday", SHOW("trunc(" D ",'D')"), "'03/03/2024 00:00:00'"},
      {"trunc-day-sunday", SHOW("trunc(" D ",'DAY')"), "'03/03/2024 00:00:00'"},
      {"trunc-iw-monday", SHOW("trunc(" D ",'IW')"), "'04/03/2024 00:00:00'"},
      {"trunc-ww", SHOW("trunc(" D ",'WW')"), "'04/03/2024 00:00:00'"},
      {"trunc-bad-unit", "trunc(" D ",'XX')", "ERROR: ORA-01821"},
      {"trunc-compare-today", "trunc(" D ") = " DAY("05/03/2024"), "1"},
      {"trunc-days-between", "trunc(" D ") - trunc(" DAY("28/02/2024") ")", "6"},
      {"round-day", SHOW("round(" D ")"), "'06/03/2024 00:00:00'"},
      {"round-month-down", SHOW("round(" D ",'MM')"), "'01/03/2024 00:00:00'"},
      {"round-month-up", SHOW("round(" DAY("16/03/2024") ",'MM')"), "'01/04/2024 00:00:00'"},
      {"round-year-down", SHOW("round(" D ",'YYYY')"), "'01/01/2024 00:00:00'"},
      {"round-year-july", SHOW("round(" DAY("01/07/2024") ",'YYYY')"), "'01/01/2025 00:00:00'"},
      {"round-hour", SHOW("round(" D ",'HH')"), "'05/03/2024 14:00:00'"},
  };
  // check runs every case against this one database and compares the rendered result. An expected
  // text of ERROR: ORA-... stands for the error that must be raised.
  OracleDb db;
  db.check(cases);
}

TEST(OracleDates, MonthArithmetic) {
  // Worked values: 1 January against 31 January is (1-31)/31 = -0.9677. Noon on 2 January against
  // 1 January is (2.5-1)/31 = 0.0484. 10 March 2024 against 15 January 2022 is 26 + (10-15)/31 =
  // 25.84, truncated to 25. For NEXT_DAY from a Tuesday, an abbreviated name reaches Friday 8
  // March, and the full name of Tuesday itself gives a week later, keeping the time.
  const Case cases[] = {
      {"mb-both-last-days", "months_between(" DAY("31/03/2024") "," DAY("29/02/2024") ")", "1"},
      {"mb-same-day", "months_between(" DAY("15/03/2024") "," DAY("15/01/2024") ")", "2"},
      {"mb-31-day-rule", "round(months_between(" DAY("16/03/2024") "," DAY("15/01/2024") "),9)",
       "2.032258065"},
      {"mb-negative", "round(months_between(" DAY("01/01/2024") "," DAY("31/01/2024") "),9)",
       "-0.967741935"},
      {"mb-time-counts",
       "round(months_between(to_date('02/01/2024 12:00','DD/MM/YYYY HH24:MI')," DAY(
           "01/01/2024") "),9)",
       "0.048387097"},
      {"mb-age-in-months", "trunc(months_between(" DAY("10/03/2024") "," DAY("15/01/2022") "))",
       "25"},
      {"am-to-short-month", SHOW("add_months(" DAY("31/01/2024") ",1)"), "'29/02/2024 00:00:00'"},
      {"am-leap-to-common", SHOW("add_months(" DAY("29/02/2024") ",12)"), "'28/02/2025 00:00:00'"},
      {"am-last-day-rule", SHOW("add_months(" DAY("28/02/2023") ",1)"), "'31/03/2023 00:00:00'"},
      {"am-back", SHOW("add_months(" DAY("15/01/2024") ",-1)"), "'15/12/2023 00:00:00'"},
      {"am-keeps-time", SHOW("add_months(" D ",1)"), "'05/04/2024 14:07:09'"},
      {"last-day", SHOW("last_day(" DAY("10/02/2024") ")"), "'29/02/2024 00:00:00'"},
      {"next-day", SHOW("next_day(" D ",'SEX')"), "'08/03/2024 14:07:09'"},
      {"next-day-same-weekday", SHOW("next_day(" D ",'terça-feira')"), "'12/03/2024 14:07:09'"},
      {"next-day-bad-name", "next_day(" D ",'XYZ')", "ERROR: ORA-01846"},
      {"mb-null", "months_between(NULL," D ")", "NULL"},
  };
  OracleDb db;
  db.check(cases);
}

TEST(OracleDates, DayNumbersFromColumns) {
  OracleDb db;
  // A DATE column holds the REAL Julian day; TRUNC without a unit must cut
  // it to midnight (x.5), not to the integer below.
  db.exec("CREATE TABLE abate (data_abate REAL, peso REAL)");
  // D becomes a Julian day number, which is stored as REAL.
  db.exec("INSERT INTO abate VALUES (" D ", 123.7)");
  EXPECT_EQ(db.query("SELECT " SHOW("trunc(data_abate)") " FROM abate"), "'05/03/2024 00:00:00'");
  EXPECT_EQ(db.query("SELECT trunc(peso) FROM abate"), "123");
  // Without a format, to_char of this date column gives DD/MM/YY.
  EXPECT_EQ(db.query("SELECT to_char(data_abate) FROM abate"), "'05/03/24'");
  EXPECT_EQ(db.query("SELECT round(peso, 0) FROM abate"), "124");
  // Adding 1 moves one whole day and keeps the time.
  EXPECT_EQ(db.query("SELECT " SHOW("data_abate + 1") " FROM abate"), "'06/03/2024 14:07:09'");
}

}  // namespace
}  // namespace db::sqlite
