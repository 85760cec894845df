// Oracle's date functions: TRUNC and ROUND of a date to a unit, MONTHS_BETWEEN
// with its 31-day month, ADD_MONTHS with the last-day rule, LAST_DAY, NEXT_DAY.
// The time of day is kept wherever Oracle keeps it.
#include <cctype>
#include <cmath>

#include "db/sqlite/oracle_common.h"

namespace db::sqlite {

namespace {

// Units a date format can name. unit_bounds gives each unit's start and next start, and round_date
// chooses between the two.
enum class Unit {
  Century,
  Year,
  IsoYear,
  Quarter,
  Month,
  Week,
  IsoWeek,
  MonthWeek,
  WeekStart,
  Day,
  Hour,
  Minute
};

// Upper-cases the format so 'mm' and 'MM' match. An empty format means the day, as in TRUNC(d)
// with no unit. Unknown text raises ORA-01821 instead of returning.
Unit unit_of(std::string_view text) {
  std::string u;
  for (char c : text) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u.empty() || u == "DD" || u == "DDD" || u == "J") return Unit::Day;
  if (u == "CC" || u == "SCC") return Unit::Century;
  if (u == "YYYY" || u == "SYYYY" || u == "YEAR" || u == "SYEAR" || u == "YYY" || u == "YY" ||
      u == "Y" || u == "RRRR" || u == "RR")
    return Unit::Year;
  if (u == "IYYY" || u == "IYY" || u == "IY" || u == "I") return Unit::IsoYear;
  if (u == "Q") return Unit::Quarter;
  if (u == "MONTH" || u == "MON" || u == "MM" || u == "RM") return Unit::Month;
  if (u == "WW") return Unit::Week;
  if (u == "IW") return Unit::IsoWeek;
  if (u == "W") return Unit::MonthWeek;
  if (u == "DAY" || u == "DY" || u == "D") return Unit::WeekStart;
  if (u == "HH" || u == "HH12" || u == "HH24") return Unit::Hour;
  if (u == "MI") return Unit::Minute;
  ora_error(1821, "date format not recognized");
}

DateTime day_start(int y, int m, int d) {
  return DateTime::from_parts(y, m, d);
}

DateTime plus_days(DateTime d, double days) {
  return DateTime{d.julian_day + days};
}

// Fraction of a day past midnight, e.g. 0.5 for noon. add_months, last_day and months_between
// carry or count it through this.
double time_of_day(DateTime d) {
  return d.julian_day - d.date_only().julian_day;
}

// Returns the Monday of the week holding 4 January. With day_of_week counting Sunday as 0, (dow +
// 6) % 7 is the number of days since Monday.
DateTime iso_year_start(int year) {
  const DateTime jan4 = day_start(year, 1, 4);
  return plus_days(jan4, -((day_of_week(jan4) + 6) % 7));
}

// Start of the unit holding d, and the start of the next one.
void unit_bounds(DateTime d, Unit unit, const Nls& nls, DateTime& start, DateTime& next) {
  const auto p = d.parts();
  switch (unit) {
    case Unit::Century: {
      // Centuries start at year 1. For 2024 this gives (2023/100)*100+1 = 2001, so 2001 to 2100 is
      // one century.
      const int first = (p.year - 1) / 100 * 100 + 1;
      start = day_start(first, 1, 1);
      next = day_start(first + 100, 1, 1);
      return;
    }
    case Unit::Year:
      start = day_start(p.year, 1, 1);
      next = day_start(p.year + 1, 1, 1);
      return;
    case Unit::IsoYear: {
      // An ISO year can start in late December of the year before, so the latest start not after d
      // is searched from year+1 down to year-1.
      start = iso_year_start(p.year + 1);
      if (start.julian_day > d.julian_day) start = iso_year_start(p.year);
      if (start.julian_day > d.julian_day) start = iso_year_start(p.year - 1);
      next = iso_year_start(start.parts().year + 1 + (start.parts().month == 12 ? 1 : 0));
      return;
    }
    case Unit::Quarter: {
      // First month of the quarter: March gives (2/3)*3+1 = 1, which is January.
      const int m = (p.month - 1) / 3 * 3 + 1;
      start = day_start(p.year, m, 1);
      next = m == 10 ? day_start(p.year + 1, 1, 1) : day_start(p.year, m + 3, 1);
      return;
    }
    case Unit::Month:
      start = day_start(p.year, p.month, 1);
      next = p.month == 12 ? day_start(p.year + 1, 1, 1) : day_start(p.year, p.month + 1, 1);
      return;
    case Unit::Week: {
      const DateTime jan1 = day_start(p.year, 1, 1);
      // WW weeks count from 1 January, not from a weekday. 5 March 2024 is 64 days after it, and
      // 64/7 = 9, so the week starts 63 days on, on 4 March.
      const int weeks = static_cast<int>((d.date_only().julian_day - jan1.julian_day) / 7);
      start = plus_days(jan1, weeks * 7);
      next = plus_days(start, 7);
      return;
    }
    case Unit::IsoWeek:
      // Goes back to Monday: a Tuesday goes back one day.
      start = plus_days(d.date_only(), -((day_of_week(d) + 6) % 7));
      next = plus_days(start, 7);
      return;
    case Unit::MonthWeek:
      // W weeks count from the 1st of the month: day 10 gives (9/7)*7+1 = 8.
      start = day_start(p.year, p.month, (p.day - 1) / 7 * 7 + 1);
      next = plus_days(start, 7);
      return;
    case Unit::WeekStart: {
      // Days back to the first day of the week, which the Nls setting puts on Sunday or Monday.
      const int back = nls.week_starts_sunday ? day_of_week(d) : (day_of_week(d) + 6) % 7;
      start = plus_days(d.date_only(), -back);
      next = plus_days(start, 7);
      return;
    }
    case Unit::Day:
      start = d.date_only();
      next = plus_days(start, 1);
      return;
    case Unit::Hour:
      // Drops minutes and seconds: 14:07:09 gives 14:00:00.
      start = DateTime::from_parts(p.year, p.month, p.day, p.hour);
      next = plus_days(start, 1.0 / 24);
      return;
    case Unit::Minute:
      start = DateTime::from_parts(p.year, p.month, p.day, p.hour, p.minute);
      next = plus_days(start, 1.0 / 1440);
      return;
  }
}

}  // namespace

// TRUNC keeps the start of the unit, so the time of day below that unit is lost.
DateTime trunc_date(DateTime d, std::string_view unit, const Nls& nls) {
  DateTime start, next;
  unit_bounds(d, unit_of(unit), nls, start, next);
  return start;
}

DateTime round_date(DateTime d, std::string_view unit_text, const Nls& nls) {
  const Unit unit = unit_of(unit_text);
  DateTime start, next;
  unit_bounds(d, unit, nls, start, next);
  const auto p = d.parts();
  bool up = false;
  switch (unit) {
    case Unit::Century:
      // Rounds up from the 51st year of the century: 2024 gives 23, so it rounds down to 2001.
      up = (p.year - 1) % 100 >= 50;
      break;
    case Unit::Year:
      up = p.month >= 7;
      break;  // rounds up from the 1st of July
    case Unit::Quarter: {
      const int in_quarter = (p.month - 1) % 3;  // from the 16th of its second month
      up = in_quarter == 2 || (in_quarter == 1 && p.day >= 16);
      break;
    }
    case Unit::Month:
      up = p.day >= 16;
      break;
    default:
      // Other units round at their midpoint, with ties going up. For a day, noon or later gives
      // the next midnight, so 14:07 on 5 March gives 6 March.
      up = d.julian_day - start.julian_day >= (next.julian_day - start.julian_day) / 2;
  }
  return up ? next : start;
}

// Computes a minus b, so an earlier a gives a negative result. Whole months come from year and
// month alone.
double months_between(DateTime a, DateTime b) {
  const auto pa = a.parts(), pb = b.parts();
  // Worked example: 16 March against 15 January is 2 months plus (16 - 15)/31, about 2.0323. A
  // time of noon adds 0.5 to its day before dividing.
  const double months = (pa.year - pb.year) * 12.0 + (pa.month - pb.month);
  const bool a_last = pa.day == days_in_month(pa.year, pa.month);
  const bool b_last = pb.day == days_in_month(pb.year, pb.month);
  // The same day of month, or both days being last of their months (31 March and 29 February),
  // gives a whole count.
  if (pa.day == pb.day || (a_last && b_last)) return months;
  // Oracle counts the rest in 31-day months, the time of day included.
  return months + ((pa.day + time_of_day(a)) - (pb.day + time_of_day(b))) / 31.0;
}

DateTime add_months(DateTime d, int months) {
  const auto p = d.parts();
  // Counts months from year 0 so that division recovers year and month. January 2024 minus one is
  // 2024*12 - 1, giving year 2023 and month 11+1 = 12.
  const long total = p.year * 12L + (p.month - 1) + months;
  const int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
  // Checked before days_in_month is asked about the target. A result below year 1 or above 9999
  // raises ORA-01841.
  if (year < 1 || year > 9999)
    ora_error(1841, "(full) year must be between -4713 and +9999, and not be 0");
  // The day is kept and then clamped: 31 January plus one month gives 29 February 2024.
  int day = p.day;
  const int last = days_in_month(year, month);
  // The last day of a month maps to the last day of the target month.
  if (day > last || p.day == days_in_month(p.year, p.month)) day = last;
  // The time of day carries over unchanged.
  return plus_days(day_start(year, month, day), time_of_day(d));
}

DateTime last_day(DateTime d) {
  const auto p = d.parts();
  // Keeps the time of day; only the day moves.
  return plus_days(day_start(p.year, p.month, days_in_month(p.year, p.month)), time_of_day(d));
}

DateTime next_day(DateTime d, std::string_view day_name, const Nls& nls) {
  const int wanted = find_day_name(day_name, nls);
  // find_day_name gives a negative value for a name it does not know.
  if (wanted < 0) ora_error(1846, "not a valid day of the week");
  // Days forward to the wanted weekday, from 0 to 6. The same weekday counts as a full week ahead,
  // so the result lies 1 to 7 days after d.
  int ahead = (wanted - day_of_week(d) + 7) % 7;
  if (ahead == 0) ahead = 7;
  return plus_days(d, ahead);
}

}  // namespace db::sqlite
