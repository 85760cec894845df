// Oracle date format models for TO_CHAR and TO_DATE: 'DD/MM/YYYY',
// 'dd/mm/yyyy hh24:mi:ss', 'YYYYMMDD', 'HH24:MI', 'DY', 'MON', 'IW', quoted
// "text", FM... Month and day names follow the session language.
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "db/sqlite/oracle_common.h"

namespace db::sqlite {

namespace {

using Names = std::array<std::string_view, 12>;
using DayNames = std::array<std::string_view, 7>;

// Month tables are in calendar order and indexed by month - 1. Entries are upper case because
// parsing compares them with the upper-cased input.
constexpr Names kMonthsPt = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                             "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
constexpr Names kMonthsPtShort = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                  "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
constexpr Names kMonthsEn = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                             "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr Names kMonthsEnShort = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Day tables start on Sunday, so dow 0 (Sunday) indexes them directly.
constexpr DayNames kDaysPt = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                              "QUINTA-FEIRA", "SEXTA-FEIRA",   "SÁBADO"};
constexpr DayNames kDaysPtShort = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
constexpr DayNames kDaysEn = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                              "THURSDAY", "FRIDAY", "SATURDAY"};
constexpr DayNames kDaysEnShort = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

bool portuguese(const Nls& nls) {
  return nls.language == Nls::Language::Portuguese;
}

// Elements in the order the tokenizer tries them (longest first where one is
// a prefix of another).
constexpr std::array<std::string_view, 35> kElements = {
    "SYYYY", "YYYY", "IYYY", "RRRR", "SCC", "YYY", "IYY", "YY",   "IY",   "RR", "Y",  "MONTH",
    "MON",   "MM",   "DDD",  "DAY",  "DD",  "DY",  "D",   "HH24", "HH12", "HH", "MI", "SSSSS",
    "SS",    "A.M.", "P.M.", "AM",   "PM",  "J",   "Q",   "WW",   "IW",   "W",  "CC"};

// Taken from how the element is written in the model: "mon" is Lower, "Mon" is Capitalized, "MON"
// is Upper.
enum class Case { Upper, Capitalized, Lower };

// For a Literal, text is a view into the format string, so tokens must not outlive the format they
// came from.
struct Token {
  enum class Kind { Element, Literal, FillMode, Exact } kind;
  std::string_view text;  // canonical element, or the literal text
  Case letter_case = Case::Upper;
};

std::vector<Token> tokenize(std::string_view f) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < f.size()) {
    const unsigned char c = static_cast<unsigned char>(f[i]);
    // Quoted text becomes one literal without its quotes. An unclosed quote is rejected.
    if (c == '"') {
      const std::size_t end = f.find('"', i + 1);
      if (end == std::string_view::npos) ora_error(1821, "date format not recognized");
      tokens.push_back({Token::Kind::Literal, f.substr(i + 1, end - i - 1)});
      i = end + 1;
      continue;
    }
    // Any non-alphanumeric byte is a one-character literal.
    if (!std::isalnum(c)) {
      tokens.push_back({Token::Kind::Literal, f.substr(i, 1)});
      ++i;
      continue;
    }
    const std::string_view rest = f.substr(i);
    auto matches = [&](std::string_view e) {
      if (rest.size() < e.size()) return false;
      for (std::size_t k = 0; k < e.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(rest[k])) != e[k]) return false;
      return true;
    };
    // FM and FX are checked before the elements, so they are never read as element prefixes.
    if (matches("FM") || matches("FX")) {
      tokens.push_back({matches("FM") ? Token::Kind::FillMode : Token::Kind::Exact, {}});
      i += 2;
      continue;
    }
    bool found = false;
    // Elements match case-insensitively, and the first hit in kElements order wins, so "MONTH" is
    // taken before "MON" and "DDD" before "DD".
    for (std::string_view e : kElements) {
      if (!matches(e)) continue;
      Case letter_case = Case::Upper;
      // A lower-case first letter gives Lower. Otherwise a lower-case second letter gives
      // Capitalized; a one-letter element stays Upper.
      if (std::islower(static_cast<unsigned char>(rest[0])))
        letter_case = Case::Lower;
      else if (e.size() > 1 && std::islower(static_cast<unsigned char>(rest[1])))
        letter_case = Case::Capitalized;
      tokens.push_back({Token::Kind::Element, e, letter_case});
      i += e.size();
      found = true;
      break;
    }
    if (!found) ora_error(1821, "date format not recognized");
  }
  return tokens;
}

std::string cased(std::string_view upper_name, Case c) {
  if (c == Case::Upper) return std::string(upper_name);
  const std::string low = lower(upper_name);
  if (c == Case::Lower) return low;
  // Takes the whole first UTF-8 character, so a multi-byte first letter is upper-cased as one
  // unit.
  const std::size_t first = utf8_offset(low, 1);
  return upper(low.substr(0, first)) + low.substr(first);
}

// Pads the magnitude and then puts the sign in front: -5 at width 2 gives "-05". Without fill, no
// padding is added.
std::string padded_number(long value, int width, bool fill) {
  std::string s = std::to_string(value < 0 ? -value : value);
  if (fill && static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return value < 0 ? "-" + s : s;
}

std::int64_t day_number(int y, int m, int d) {
  // Midnight's julian_day ends in .5; adding 0.5 and flooring gives an integer day number.
  // parts_of_day undoes this by subtracting 0.5.
  return static_cast<std::int64_t>(std::floor(DateTime::from_parts(y, m, d).julian_day + 0.5));
}

DateTime::Parts parts_of_day(std::int64_t jdn) {
  return DateTime{static_cast<double>(jdn) - 0.5}.parts();
}

// ISO 8601 week and its year: the week belongs to the year of its Thursday.
void iso_week(std::int64_t jdn, int& week, int& year) {
  // The double modulo keeps the result in 0-6 even for a negative jdn. The Thursday of the week is
  // its Monday plus 3.
  const int monday_based = static_cast<int>((jdn % 7 + 7) % 7);  // 0 = Monday
  const std::int64_t thursday = jdn - monday_based + 3;
  year = parts_of_day(thursday).year;
  // The week number is the count of 7-day steps from January 1 of the Thursday's year to that
  // Thursday, plus 1. A 31 December whose Thursday falls in January is therefore week 1 of the
  // next year.
  week = static_cast<int>((thursday - day_number(year, 1, 1)) / 7 + 1);
}

}  // namespace

int days_in_month(int y, int m) {
  // Day numbers of consecutive first days are subtracted; December uses 1 January of the next
  // year.
  return static_cast<int>(m == 12 ? day_number(y + 1, 1, 1) - day_number(y, 12, 1)
                                  : day_number(y, m + 1, 1) - day_number(y, m, 1));
}

int day_of_week(DateTime d) {
  const auto p = d.parts();
  // Same weekday rule as format_date: (jdn + 1) % 7 with 0 for Sunday, one step from iso_week's
  // Monday-based count.
  return static_cast<int>((day_number(p.year, p.month, p.day) + 1) % 7);
}

int find_day_name(std::string_view name, const Nls& nls) {
  const std::string wanted = upper(name);
  // Searches all four tables whatever the session language, and full names and abbreviations give
  // the same index: "SEGUNDA-FEIRA", "SEG" and "MON" all give 1.
  for (const DayNames* table : {&kDaysPt, &kDaysPtShort, &kDaysEn, &kDaysEnShort})
    for (int i = 0; i < 7; ++i)
      if (wanted == (*table)[static_cast<std::size_t>(i)]) return i;
  (void)nls;
  return -1;
}

// Day number, weekday and day of year are computed once. Then each token appends its text in model
// order.
std::string format_date(DateTime d, std::string_view format, const Nls& nls) {
  const auto p = d.parts();
  const std::int64_t jdn = day_number(p.year, p.month, p.day);
  const int dow = static_cast<int>((jdn + 1) % 7);  // 0 = Sunday
  const int doy = static_cast<int>(jdn - day_number(p.year, 1, 1) + 1);
  const Names& months = portuguese(nls) ? kMonthsPt : kMonthsEn;
  const Names& months_short = portuguese(nls) ? kMonthsPtShort : kMonthsEnShort;
  const DayNames& days = portuguese(nls) ? kDaysPt : kDaysEn;
  const DayNames& days_short = portuguese(nls) ? kDaysPtShort : kDaysEnShort;
  // Full names are padded to the longest name of their table, counted in characters. English
  // months pad to 9 ("SEPTEMBER"), so "MAY" becomes "MAY" plus six spaces.
  auto longest = [](const auto& names) {
    std::size_t n = 0;
    for (std::string_view s : names) n = std::max(n, utf8_length(s));
    return n;
  };

  std::string out;
  // Padding starts on, and each FM token toggles it, so a second FM turns padding back on. FX has
  // no effect on output.
  bool fill = true;
  for (const Token& t : tokenize(format)) {
    if (t.kind == Token::Kind::Literal) {
      out += t.text;
      continue;
    }
    if (t.kind == Token::Kind::FillMode) {
      fill = !fill;
      continue;
    }
    if (t.kind == Token::Kind::Exact) continue;
    const std::string_view e = t.text;
    auto name = [&](std::string_view upper_name, std::size_t pad_to) {
      std::string s = cased(upper_name, t.letter_case);
      // Padding counts characters, not bytes. std::min avoids unsigned underflow when a name is
      // longer than pad_to.
      if (fill) s.append(pad_to - std::min(pad_to, utf8_length(s)), ' ');
      out += s;
    };
    // YYY, YY and Y keep the last 3, 2 or 1 digits of the year. D counts from Sunday or from
    // Monday according to nls.week_starts_sunday. WW counts 7-day blocks from 1 January, W counts
    // them from day 1 of the month, and CC is (year + 99) / 100, so 2000 gives 20 and 2001 gives
    // 21.
    if (e == "YYYY" || e == "SYYYY" || e == "RRRR")
      out += padded_number(p.year, 4, fill);
    else if (e == "YYY")
      out += padded_number(p.year % 1000, 3, fill);
    else if (e == "YY" || e == "RR")
      out += padded_number(p.year % 100, 2, fill);
    else if (e == "Y")
      out += padded_number(p.year % 10, 1, fill);
    else if (e == "IYYY" || e == "IYY" || e == "IY") {
      // The ISO year can differ from the calendar year near 1 January.
      int week = 0, year = 0;
      iso_week(jdn, week, year);
      const int digits = static_cast<int>(e.size());
      // The element's length picks how many year digits are kept: IYYY keeps all, IYY keeps three,
      // IY keeps two.
      out += padded_number(digits == 4 ? year : year % (digits == 3 ? 1000 : 100), digits, fill);
    } else if (e == "CC" || e == "SCC")
      out += padded_number((p.year + 99) / 100, 2, fill);
    else if (e == "MM")
      out += padded_number(p.month, 2, fill);
    else if (e == "MON")
      name(months_short[static_cast<std::size_t>(p.month - 1)], 3);
    else if (e == "MONTH")
      name(months[static_cast<std::size_t>(p.month - 1)], longest(months));
    else if (e == "DD")
      out += padded_number(p.day, 2, fill);
    else if (e == "DDD")
      out += padded_number(doy, 3, fill);
    else if (e == "D")
      out += std::to_string(nls.week_starts_sunday ? dow + 1 : (dow + 6) % 7 + 1);
    else if (e == "DY")
      name(days_short[static_cast<std::size_t>(dow)], 3);
    else if (e == "DAY")
      name(days[static_cast<std::size_t>(dow)], longest(days));
    else if (e == "HH24")
      out += padded_number(p.hour, 2, fill);
    else if (e == "HH" || e == "HH12")
      out += padded_number(p.hour % 12 == 0 ? 12 : p.hour % 12, 2, fill);
    else if (e == "MI")
      out += padded_number(p.minute, 2, fill);
    else if (e == "SS")
      out += padded_number(p.second, 2, fill);
    else if (e == "SSSSS")
      out += padded_number(p.hour * 3600 + p.minute * 60 + p.second, 5, fill);
    else if (e == "AM" || e == "PM")
      name(p.hour < 12 ? "AM" : "PM", 2);
    else if (e == "A.M." || e == "P.M.")
      name(p.hour < 12 ? "A.M." : "P.M.", 4);
    else if (e == "J")
      out += padded_number(static_cast<long>(jdn), 7, fill);
    else if (e == "Q")
      out += std::to_string((p.month + 2) / 3);
    else if (e == "WW")
      out += padded_number((doy - 1) / 7 + 1, 2, fill);
    else if (e == "W")
      out += std::to_string((p.day - 1) / 7 + 1);
    else if (e == "IW") {
      // The ISO week number, from the same Thursday rule as IYYY.
      int week = 0, year = 0;
      iso_week(jdn, week, year);
      out += padded_number(week, 2, fill);
    }
  }
  return out;
}

namespace {

// A forward-only cursor over the input text. Each method consumes the piece matching one format
// token and raises the Oracle error when it cannot.
class DateParser {
 public:
  explicit DateParser(std::string_view text) : s_(text) {}

  bool at_end() const { return i_ >= s_.size(); }

  // Only spaces are skipped, not other whitespace.
  void skip_blanks() {
    while (!at_end() && s_[i_] == ' ') ++i_;
  }

  // A number of at most `width` digits (fewer when the text has fewer).
  long number(std::size_t width) {
    // Leading spaces are skipped. At most width digits are read, and fewer are accepted, so DD on
    // "5/3/2024" reads just "5". No digit at all is an error. The count read is kept for RR.
    skip_blanks();
    if (at_end()) ora_error(1840, "input value not long enough for date format");
    std::size_t start = i_;
    long value = 0;
    while (!at_end() && i_ - start < width && std::isdigit(static_cast<unsigned char>(s_[i_])))
      value = value * 10 + (s_[i_++] - '0');
    if (i_ == start)
      ora_error(1858, "a non-numeric character was found where a numeric was expected");
    digits_read_ = i_ - start;
    return value;
  }
  std::size_t digits_read() const { return digits_read_; }

  // Punctuation in the format matches any run of punctuation in the text.
  void punctuation() {
    // A punctuation character in the format needs at least one non-alphanumeric character in the
    // input. It consumes the whole run, so "/" matches "-" or " - ".
    if (!at_end() && std::isalnum(static_cast<unsigned char>(s_[i_])))
      ora_error(1861, "literal does not match format string");
    while (!at_end() && !std::isalnum(static_cast<unsigned char>(s_[i_]))) ++i_;
  }

  void literal(std::string_view text) {
    // Compares exactly text.size() bytes case-insensitively. substr clamps at the end of the text,
    // so a short input fails the comparison.
    if (upper(s_.substr(i_, text.size())) != upper(text))
      ora_error(1861, "literal does not match format string");
    i_ += text.size();
  }

  // Index of the first name of `tables` the text continues with, or -1.
  template <typename Table>
  int name(std::initializer_list<const Table*> tables) {
    // Tables are tried in the order given, full names before abbreviations. The first name the
    // text continues with wins, so "MARÇO" is consumed whole instead of matching "MAR".
    skip_blanks();
    for (const Table* table : tables)
      for (std::size_t k = 0; k < table->size(); ++k) {
        const std::string_view n = (*table)[k];
        if (upper(s_.substr(i_, n.size())) == n) {
          i_ += n.size();
          return static_cast<int>(k);
        }
      }
    return -1;
  }

  bool rest_is_blank() const {
    for (std::size_t k = i_; k < s_.size(); ++k)
      if (s_[k] != ' ') return false;
    return true;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::size_t digits_read_ = 0;
};

// RR window: the two digits are placed in the century that keeps the year near the current one. In
// 2024, 30 gives 2030 and 75 gives 1975. In 2060, 30 gives 2130 and 75 gives 2075.
int rr_year(int two_digits) {
  const int current = DateTime::now().parts().year;
  const int last2 = current % 100, century = current - last2;
  if (two_digits < 50) return last2 < 50 ? century + two_digits : century + 100 + two_digits;
  return last2 < 50 ? century - 100 + two_digits : century + two_digits;
}

}  // namespace

// Fields default to the current year and month, day 1 and midnight. Tokens are consumed in model
// order, then the fields are combined: SSSSS overrides the clock fields, HH12 uses the AM/PM
// marker, and J wins over DDD, which wins over year-month-day.
DateTime parse_date(std::string_view text, std::string_view format, const Nls& nls) {
  const auto today = DateTime::now().parts();
  int year = today.year, month = today.month, day = 1, hour = 0, minute = 0, second = 0;
  int day_of_year = 0, pm = -1;
  long hour12 = -1, seconds_of_day = -1, julian = -1;
  DateParser in(text);
  const bool pt = portuguese(nls);

  for (const Token& t : tokenize(format)) {
    // FM and FX do not affect parsing.
    if (t.kind == Token::Kind::FillMode || t.kind == Token::Kind::Exact) continue;
    if (in.at_end()) break;  // Oracle lets the text stop early: the rest keeps its default
    if (t.kind == Token::Kind::Literal) {
      // A single punctuation character is matched loosely; quoted or other literal text must match
      // exactly.
      if (t.text.size() == 1 && !std::isalnum(static_cast<unsigned char>(t.text[0])))
        in.punctuation();
      else
        in.literal(t.text);
      continue;
    }
    const std::string_view e = t.text;
    if (e == "YYYY" || e == "SYYYY")
      year = static_cast<int>(in.number(4));
    else if (e == "RRRR" || e == "RR") {
      const long y = in.number(4);
      // Two digits or fewer go through the RR window, so "24" is windowed while "2024" is taken as
      // written. The same applies to RRRR.
      year = in.digits_read() <= 2 ? rr_year(static_cast<int>(y)) : static_cast<int>(y);
    } else if (e == "YYY" || e == "YY" || e == "Y") {
      const int digits = static_cast<int>(e.size());
      const int modulus = digits == 3 ? 1000 : digits == 2 ? 100 : 10;
      // The digits replace the last digits of the current year: in 2024, YY "7" gives 2007 and YYY
      // "123" gives 2123.
      year = today.year - today.year % modulus + static_cast<int>(in.number(e.size()));
    } else if (e == "MM")
      month = static_cast<int>(in.number(2));
    else if (e == "MON" || e == "MONTH") {
      // Only names of the session language are accepted for months, full names tried first.
      const int m = pt ? in.name<Names>({&kMonthsPt, &kMonthsPtShort})
                       : in.name<Names>({&kMonthsEn, &kMonthsEnShort});
      if (m < 0) ora_error(1843, "not a valid month");
      month = m + 1;
    } else if (e == "DD")
      day = static_cast<int>(in.number(2));
    else if (e == "DDD")
      day_of_year = static_cast<int>(in.number(3));
    else if (e == "D") {
      // D, DY and DAY are checked but not stored, so they never change the resulting date.
      const long d = in.number(1);
      if (d < 1 || d > 7) ora_error(1846, "not a valid day of the week");
    } else if (e == "DY" || e == "DAY") {
      const int d = pt ? in.name<DayNames>({&kDaysPt, &kDaysPtShort})
                       : in.name<DayNames>({&kDaysEn, &kDaysEnShort});
      if (d < 0) ora_error(1846, "not a valid day of the week");
    } else if (e == "HH24") {
      hour = static_cast<int>(in.number(2));
      if (hour > 23) ora_error(1850, "hour must be between 0 and 23");
    } else if (e == "HH" || e == "HH12") {
      hour12 = in.number(2);
      if (hour12 < 1 || hour12 > 12) ora_error(1849, "hour must be between 1 and 12");
    } else if (e == "MI") {
      minute = static_cast<int>(in.number(2));
      if (minute > 59) ora_error(1851, "minutes must be between 0 and 59");
    } else if (e == "SS") {
      second = static_cast<int>(in.number(2));
      if (second > 59) ora_error(1852, "seconds must be between 0 and 59");
    } else if (e == "SSSSS") {
      seconds_of_day = in.number(5);
      if (seconds_of_day > 86399) ora_error(1853, "seconds in day must be between 0 and 86399");
    } else if (e == "AM" || e == "PM" || e == "A.M." || e == "P.M.") {
      using Markers = std::array<std::string_view, 4>;
      static constexpr Markers kMarkers = {"A.M.", "P.M.", "AM", "PM"};
      const int k = in.name<Markers>({&kMarkers});
      if (k < 0) ora_error(1855, "AM/A.M. or PM/P.M. required");
      // The markers alternate between morning and afternoon, so k % 2 is 1 for an afternoon
      // marker. Dotted forms are tried first.
      pm = k % 2;
    } else if (e == "J") {
      julian = in.number(7);
      if (julian < 1 || julian > 5373484)
        ora_error(1854, "julian date must be between 1 and 5373484");
    } else {
      // Elements valid only for output (Q, WW, W, IW, CC, SCC and the ISO years) are rejected in
      // input.
      ora_error(1820, "format code cannot appear in date input format");
    }
  }
  // Only trailing spaces may remain after the last token.
  if (!in.rest_is_blank())
    ora_error(1830, "date format picture ends before converting entire input string");

  // 12 becomes 0 before the afternoon offset, so 12 AM is hour 0 and 12 PM is hour 12. Without a
  // marker, pm is -1 and the hour is taken as morning.
  if (hour12 >= 0) hour = static_cast<int>(hour12 % 12) + (pm == 1 ? 12 : 0);
  if (seconds_of_day >= 0) {
    hour = static_cast<int>(seconds_of_day / 3600);
    minute = static_cast<int>(seconds_of_day / 60 % 60);
    second = static_cast<int>(seconds_of_day % 60);
  }
  if (year < 1 || year > 9999)
    ora_error(1841, "(full) year must be between -4713 and +9999, and not be 0");
  std::int64_t jdn = 0;
  if (julian >= 0) {
    jdn = julian;
  } else if (day_of_year > 0) {
    // The year's length comes from day numbers, so DDD 366 is accepted only in a leap year.
    if (day_of_year > day_number(year + 1, 1, 1) - day_number(year, 1, 1))
      ora_error(1848, "day of year must be between 1 and 365 (366 for leap year)");
    jdn = day_number(year, 1, 1) + day_of_year - 1;
  } else {
    if (month < 1 || month > 12) ora_error(1843, "not a valid month");
    if (day < 1 || day > 31)
      ora_error(1847, "day of month must be between 1 and last day of month");
    // Catches days that pass the 1-31 check but not the month, such as 31 in April or 29 February
    // of a common year.
    if (day > days_in_month(year, month)) ora_error(1839, "date not valid for month specified");
    jdn = day_number(year, month, day);
  }
  // jdn - 0.5 is midnight of that day, the inverse of day_number; the time of day is added as a
  // fraction of 86400 seconds.
  return DateTime{static_cast<double>(jdn) - 0.5 +
                  (hour * 3600.0 + minute * 60.0 + second) / 86400.0};
}

}  // namespace db::sqlite
