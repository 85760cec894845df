// Typed database values: conversions and the Julian-day arithmetic of dates.
#include "db/value.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "db/error.h"

namespace db {

// The return after the switch covers a value outside the enumerators.
std::string_view to_string(DataType type) {
  switch (type) {
    case DataType::Unknown:
      return "Unknown";
    case DataType::Integer:
      return "Integer";
    case DataType::Decimal:
      return "Decimal";
    case DataType::Text:
      return "Text";
    case DataType::DateTime:
      return "DateTime";
    case DataType::Blob:
      return "Blob";
  }
  return "Unknown";
}

namespace {

// Julian day number of a proleptic Gregorian calendar date at noon.
std::int64_t julian_day_number(int y, int m, int d) {
  // Counts years from March so that a leap day falls at the end of the year: January and February
  // get a=1 and count as months 10 and 11 of the year before. For y=2000, m=1, d=1 this gives
  // yy=6799, mm=10 and a day number of 2451545.
  const int a = (14 - m) / 12;
  const std::int64_t yy = static_cast<std::int64_t>(y) + 4800 - a;
  const int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

}  // namespace

DateTime DateTime::from_parts(int year, int month, int day, int hour, int minute, double second) {
  const double jdn = static_cast<double>(julian_day_number(year, month, day));
  // A Julian day starts at noon, so midnight is the day number minus 0.5, and the time is added as
  // a fraction of 86400 seconds. Hour 18 of day 2451545 is 2451544.5 + 0.75 = 2451545.25.
  return DateTime{jdn - 0.5 + (hour * 3600.0 + minute * 60.0 + second) / 86400.0};
}

DateTime::Parts DateTime::parts() const {
  // Round to the millisecond first so that 23:59:59.9996 becomes the next day.
  const double shifted = julian_day + 0.5;
  // Adding 0.5 moves the day boundary to midnight. floor then gives the calendar day number, and
  // the remainder is the time of day in milliseconds.
  std::int64_t day_number = static_cast<std::int64_t>(std::floor(shifted));
  std::int64_t ms = std::llround((shifted - static_cast<double>(day_number)) * 86400000.0);
  // A fraction that rounds to a full 86400000 ms carries into the next day rather than giving hour
  // 24.
  if (ms >= 86400000) {
    ++day_number;
    ms -= 86400000;
  }
  // Inverse of julian_day_number (Fliegel and Van Flandern).
  std::int64_t l = day_number + 68569;
  const std::int64_t n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  const std::int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const std::int64_t j = 80 * l / 2447;
  const std::int64_t d = l - 2447 * j / 80;
  l = j / 11;
  const std::int64_t m = j + 2 - 12 * l;
  const std::int64_t y = 100 * (n - 49) + i + l;
  Parts p{};
  p.year = static_cast<int>(y);
  p.month = static_cast<int>(m);
  p.day = static_cast<int>(d);
  // Hour, minute, second and millisecond all come from the same rounded count, so they agree with
  // the carry above.
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

bool DateTime::is_midnight() const {
  const Parts p = parts();
  // Compares the rounded parts, so a time less than half a millisecond past midnight counts as
  // midnight.
  return p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0;
}

DateTime DateTime::date_only() const {
  const Parts p = parts();
  // Rebuilding from the calendar parts alone drops the time of day and lands on midnight of the
  // same day.
  return from_parts(p.year, p.month, p.day);
}

DateTime DateTime::now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // Breaks the clock down in the server's local time zone; to_time_t has already dropped the
  // fraction of a second.
  localtime_r(&t, &local);
  // Oracle DATE has whole seconds.
  return from_parts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec);
}

DataType Value::type() const {
  // These indices follow the order of the alternatives in v_. Reordering the variant needs the
  // same change here, in is_null and in as_text.
  switch (v_.index()) {
    case 1:
      return DataType::Integer;
    case 2:
      return DataType::Decimal;
    case 3:
      return DataType::Text;
    case 4:
      return DataType::DateTime;
    case 5:
      return DataType::Blob;
    default:
      return DataType::Unknown;
  }
}

namespace {

[[noreturn]] void conversion_error(const Value& v, std::string_view target) {
  // Shows the value through as_text, so a date appears as yyyy-mm-dd and a blob as its raw bytes.
  throw Error(Error::Kind::Conversion, "Cannot convert value '" + v.as_text() + "' of type " +
                                           std::string(to_string(v.type())) + " to " +
                                           std::string(target));
}

// A number written in the invariant form (point as decimal separator).
bool parse_double(std::string_view text, double& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  // from_chars rejects a leading '+', so the sign is stripped after trimming. The whole text must
  // be consumed and the result must be finite, so "1,5", "12abc" and "inf" all fail.
  if (text.front() == '+') text.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

std::int64_t Value::as_integer() const {
  if (is_integer()) return integer();
  if (is_decimal()) {
    const double d = decimal();
    // The bound keeps llround below the int64 limit of about 9.22e18. llround rounds halves away
    // from zero, so 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) conversion_error(*this, "Integer");
    return std::llround(d);
  }
  if (is_text()) {
    double d = 0;
    if (!parse_double(text(), d) || std::fabs(d) > 9.2e18) conversion_error(*this, "Integer");
    return std::llround(d);
  }
  // Null, dates and blobs have no integer form and end here with a conversion error.
  conversion_error(*this, "Integer");
}

double Value::as_double() const {
  if (is_decimal()) return decimal();
  if (is_integer()) return static_cast<double>(integer());
  // A date converts to its Julian day, the number converted_to(DateTime) reads back.
  if (is_datetime()) return datetime().julian_day;
  if (is_text()) {
    double d = 0;
    if (!parse_double(text(), d)) conversion_error(*this, "Decimal");
    return d;
  }
  conversion_error(*this, "Decimal");
}

namespace {

std::string format_decimal(double d) {
  // Shortest text that reads back to the same double, never with an exponent.
  char buffer[400];  // the longest fixed form of a double has some 330 characters
  // With no precision given, 0.1 gives "0.1" and 1e20 gives 21 digits with no exponent.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed).ptr;
  return std::string(buffer, end);
}

}  // namespace

std::string Value::as_text() const {
  switch (v_.index()) {
    case 0:
      return std::string();
    case 1:
      return std::to_string(integer());
    case 2:
      return format_decimal(decimal());
    case 3:
      return text();
    case 4: {
      const auto p = datetime().parts();
      char buffer[40];
      // Milliseconds are never printed; a time that rounds to midnight prints the date alone.
      if (datetime().is_midnight())
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
      else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month,
                      p.day, p.hour, p.minute, p.second);
      return buffer;
    }
    case 5:
      return blob().bytes;
  }
  return std::string();
}

namespace {

// "yyyy-mm-dd[ hh:nn[:ss]]" or "yyyy-mm-ddThh:nn:ss".
bool parse_iso_datetime(std::string_view s, DateTime& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  const std::string text(s);
  char sep = 0;
  // sscanf returns the count of fields filled: 3 for a date alone, 6 with hours and minutes, 7
  // with seconds. A count of 4 or 5 means the time broke off after the separator and is rejected,
  // and the separator must be a space or T.
  int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &se);
  if (n < 3 || (n > 3 && sep != ' ' && sep != 'T') || (n > 3 && n < 6)) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return false;
  out = DateTime::from_parts(y, mo, d, h, mi, se);
  return true;
}

}  // namespace

Value Value::converted_to(DataType target) const {
  // Null, an Unknown target and a value already of the target type come back unchanged, so
  // converted_to never throws for them.
  if (is_null() || target == DataType::Unknown || target == type()) return *this;
  switch (target) {
    case DataType::Integer:
      return Value(as_integer());
    case DataType::Decimal:
      return Value(as_double());
    case DataType::Text:
      return Value(as_text());
    case DataType::DateTime: {
      // A number is read as a Julian day, so 2451545.25 becomes 18:00 of day 2451545. Text must be
      // in one of the forms parse_iso_datetime accepts, and anything else throws.
      if (is_number()) return Value(DateTime{as_double()});
      DateTime dt;
      if (is_text() && parse_iso_datetime(text(), dt)) return Value(dt);
      conversion_error(*this, "DateTime");
    }
    case DataType::Blob:
      // Only text becomes a blob, with its bytes kept as they are; a number or a date throws.
      if (is_text()) return Value(Blob{text()});
      conversion_error(*this, "Blob");
    case DataType::Unknown:
      break;
  }
  return *this;
}

}  // namespace db
