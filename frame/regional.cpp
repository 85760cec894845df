// The server's regional formats for dates and numbers.
#include "frame/regional.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "db/ascii_case.h"
#include "frame/error.h"

namespace frame {

namespace {

// Expands a Delphi-style format: d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss;
// other characters are copied.
std::string expand(std::string_view format, const db::DateTime::Parts& p) {
  // Letters are matched case-insensitively and a run of one letter is one field: "dd/mm/yyyy" with
  // day 5, month 3, year 1987 gives "05/03/1987"; m is always the month, minutes are n.
  std::string out;
  std::size_t i = 0;
  // run counts from i without moving it; i moves past the run after the number is written.
  auto run = [&](char c) {
    std::size_t n = 0;
    while (i + n < format.size() && db::ascii_lower(format[i + n]) == c) ++n;
    return n;
  };
  char buffer[16];
  while (i < format.size()) {
    const char c = db::ascii_lower(format[i]);
    std::size_t n = 0;
    int value = -1;
    int width = 1;
    switch (c) {
      case 'd':
        n = run('d');
        value = p.day;
        // A single d gives minimal width, so day 5 prints "5" and day 15 "15"; a run of two or
        // more pads to two digits and is consumed whole.
        width = n >= 2 ? 2 : 1;
        break;
      case 'm':
        n = run('m');
        value = p.month;
        width = n >= 2 ? 2 : 1;
        break;
      case 'y':
        n = run('y');
        // Fewer than four y give the last two digits: 1987 under "yy" prints "87".
        value = n >= 4 ? p.year : p.year % 100;
        width = n >= 4 ? 4 : 2;
        break;
      case 'h':
        n = run('h');
        value = p.hour;
        width = n >= 2 ? 2 : 1;
        break;
      case 'n':
        n = run('n');
        value = p.minute;
        width = n >= 2 ? 2 : 1;
        break;
      case 's':
        n = run('s');
        value = p.second;
        width = n >= 2 ? 2 : 1;
        break;
      default:
        // Any other character, a separator or an unused letter, is copied as written.
        out.push_back(format[i++]);
        continue;
    }
    // %0*d takes the width as an argument and zero-pads to it.
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out += buffer;
    i += n;
  }
  return out;
}

}  // namespace

std::string format_date(const db::DateTime& value, const RegionalSettings& regional) {
  return expand(regional.short_date_format, value.parts());
}

std::string format_datetime(const db::DateTime& value, const RegionalSettings& regional) {
  const auto parts = value.parts();
  std::string text = expand(regional.short_date_format, parts);
  // At midnight only the date is written, with no time part at all.
  if (!value.is_midnight()) text += " " + expand(regional.long_time_format, parts);
  return text;
}

std::string format_number(double value, const RegionalSettings& regional) {
  // Only the decimal point is swapped; no thousand separators are inserted, so 1234.5 with ','
  // gives "1234,5".
  std::string text = db::Value(value).as_text();
  for (char& c : text)
    if (c == '.') c = regional.decimal_separator;
  return text;
}

namespace {

// Fields of a date and time as read from a text.
struct ReadFields {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// Reads `text` from `at` as `format` spells it: a run of d, m, h, n or s is a
// number of one or two digits, "yyyy" four digits, "yy" two (years 50-99 are
// 1900s), any other character itself. Moves `at` past what was read.
bool read_format(std::string_view text, std::size_t& at, std::string_view format,
                 ReadFields& fields) {
  // Literal format characters must match the text exactly; a letter run reads digits greedily up
  // to its maximum, so "d" accepts both "5" and "15".
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = db::ascii_lower(format[i]);
    std::size_t run = 1;
    while (i + run < format.size() && db::ascii_lower(format[i + run]) == c) ++run;
    int* target = c == 'd'   ? &fields.day
                  : c == 'm' ? &fields.month
                  : c == 'y' ? &fields.year
                  : c == 'h' ? &fields.hour
                  : c == 'n' ? &fields.minute
                  : c == 's' ? &fields.second
                             : nullptr;
    if (!target) {
      if (at >= text.size() || text[at] != format[i]) return false;
      ++at;
      ++i;
      continue;
    }
    // A year takes exactly two or four digits, every other field one or two.
    const std::size_t min_digits = c == 'y' ? (run >= 4 ? 4 : 2) : 1;
    const std::size_t max_digits = c == 'y' ? min_digits : 2;
    std::size_t digits = 0;
    int value = 0;
    while (digits < max_digits && at < text.size() &&
           std::isdigit(static_cast<unsigned char>(text[at]))) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits < min_digits) return false;
    // Two-digit years 00 to 49 become 2000 to 2049.
    if (c == 'y' && digits == 2) value += value < 50 ? 2000 : 1900;
    *target = value;
    i += run;
  }
  return true;
}

std::optional<db::DateTime> checked(const ReadFields& f) {
  // Fields the format did not read stay zero, so a date-only text yields midnight and a format
  // without a year fails on year 0; the table allows February 29, left to the leap rule below.
  static const int days_in[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > days_in[f.month - 1])
    return std::nullopt;
  // Gregorian rule: 1900 is not a leap year, 2000 is.
  const bool leap = f.year % 4 == 0 && (f.year % 100 != 0 || f.year % 400 == 0);
  if (f.month == 2 && f.day == 29 && !leap) return std::nullopt;
  if (f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
  return db::DateTime::from_parts(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

}  // namespace

std::optional<db::DateTime> parse_date(std::string_view text, const RegionalSettings& regional) {
  ReadFields fields;
  std::size_t at = 0;
  // The whole text must be consumed, so a trailing time or space makes it invalid.
  if (!read_format(text, at, regional.short_date_format, fields) || at != text.size())
    return std::nullopt;
  return checked(fields);
}

std::optional<db::DateTime> parse_datetime(std::string_view text,
                                           const RegionalSettings& regional) {
  ReadFields fields;
  std::size_t at = 0;
  if (!read_format(text, at, regional.short_date_format, fields)) return std::nullopt;
  // The time is optional but must follow exactly one space; a date with one trailing space fails,
  // because the time format then finds no digits.
  if (at < text.size()) {
    if (text[at] != ' ') return std::nullopt;
    ++at;
    if (!read_format(text, at, regional.long_time_format, fields)) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  return checked(fields);
}

db::DateTime date_argument(std::string_view text, const RegionalSettings& regional) {
  auto date = parse_date(text, regional);
  if (!date) throw Error("'" + std::string(text) + "' is not a valid date", ErrorKind::BadArgument);
  return *date;
}

std::optional<double> parse_number(std::string_view text, const RegionalSettings& regional) {
  std::string plain;
  for (char c : text) {
    // Thousand separators are dropped wherever they appear, unless they equal the decimal
    // separator; then the decimal becomes '.': "1.234,5" with '.' and ',' becomes "1234.5".
    if (c == regional.thousand_separator &&
        regional.thousand_separator != regional.decimal_separator)
      continue;
    plain.push_back(c == regional.decimal_separator ? '.' : c);
  }
  while (!plain.empty() && plain.front() == ' ') plain.erase(plain.begin());
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  // Only outer spaces were trimmed, so an inner space still makes the parse fail.
  if (plain.empty()) return std::nullopt;
  double v = 0;
  // from_chars rejects a leading '+', so one is skipped; a '-' is left for from_chars.
  const char* begin = plain.data() + (plain.front() == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(begin, plain.data() + plain.size(), v);
  // The whole string must parse; out-of-range values give an error code, and isfinite rejects the
  // inf and nan texts that from_chars accepts.
  if (ec != std::errc() || p != plain.data() + plain.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

}  // namespace frame
