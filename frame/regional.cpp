// The server's regional formats for dates and numbers.
#include "frame/regional.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace frame {

namespace {

// Expands a Delphi-style format: d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss;
// other characters are copied.
std::string expand(std::string_view format, const db::DateTime::Parts& p) {
  std::string out;
  std::size_t i = 0;
  auto run = [&](char c) {
    std::size_t n = 0;
    while (i + n < format.size() && std::tolower(static_cast<unsigned char>(format[i + n])) == c)
      ++n;
    return n;
  };
  char buffer[16];
  while (i < format.size()) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    std::size_t n = 0;
    int value = -1;
    int width = 1;
    switch (c) {
      case 'd':
        n = run('d');
        value = p.day;
        width = n >= 2 ? 2 : 1;
        break;
      case 'm':
        n = run('m');
        value = p.month;
        width = n >= 2 ? 2 : 1;
        break;
      case 'y':
        n = run('y');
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
        out.push_back(format[i++]);
        continue;
    }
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
  if (!value.is_midnight()) text += " " + expand(regional.long_time_format, parts);
  return text;
}

std::string format_number(double value, const RegionalSettings& regional) {
  std::string text = db::Value(value).as_text();
  for (char& c : text)
    if (c == '.') c = regional.decimal_separator;
  return text;
}

std::optional<db::DateTime> parse_datetime(std::string_view text,
                                           const RegionalSettings& regional) {
  // Fields are taken in the order the short date format names them.
  int fields[6] = {0, 0, 0, 0, 0, 0};  // day, month, year, hour, minute, second
  int order[3] = {0, 1, 2};
  int k = 0;
  for (char c : regional.short_date_format) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int which = l == 'd' ? 0 : l == 'm' ? 1 : l == 'y' ? 2 : -1;
    if (which >= 0 && k < 3 && (k == 0 || order[k - 1] != which)) order[k++] = which;
  }
  if (k != 3) return std::nullopt;
  std::size_t i = 0;
  int numbers = 0;
  while (i < text.size() && numbers < 6) {
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) {
      if (text[i] != ' ' && text[i] != '/' && text[i] != '-' && text[i] != '.' && text[i] != ':')
        return std::nullopt;
      ++i;
    }
    if (i >= text.size()) break;
    int v = 0;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 5) {
      v = v * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    fields[numbers < 3 ? order[numbers] : numbers] = v;
    ++numbers;
  }
  if (i != text.size() || numbers < 3) return std::nullopt;
  int year = fields[2];
  if (year < 100) year += year < 50 ? 2000 : 1900;
  const int day = fields[0], month = fields[1];
  static const int days_in[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > days_in[month - 1]) return std::nullopt;
  if (month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
    return std::nullopt;
  if (fields[3] > 23 || fields[4] > 59 || fields[5] > 59) return std::nullopt;
  return db::DateTime::from_parts(year, month, day, fields[3], fields[4], fields[5]);
}

std::optional<double> parse_number(std::string_view text, const RegionalSettings& regional) {
  std::string plain;
  for (char c : text) {
    if (c == regional.thousand_separator &&
        regional.thousand_separator != regional.decimal_separator)
      continue;
    plain.push_back(c == regional.decimal_separator ? '.' : c);
  }
  while (!plain.empty() && plain.front() == ' ') plain.erase(plain.begin());
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  if (plain.empty()) return std::nullopt;
  double v = 0;
  const char* begin = plain.data() + (plain.front() == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(begin, plain.data() + plain.size(), v);
  if (ec != std::errc() || p != plain.data() + plain.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

}  // namespace frame
