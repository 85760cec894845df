// Typed database values: what a column, a parameter or a table cell holds.
// Oracle DATE values are kept as Julian day numbers so that date - date and
// date + n are plain arithmetic, as the plant's SQL expects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace db {

// Declared type of a column or parameter. Decimal covers Oracle NUMBER with a
// scale (weights, prices); Integer covers ids and flags.
enum class DataType { Unknown, Integer, Decimal, Text, DateTime, Blob };

std::string_view to_string(DataType type);

struct DateTime {
  double julian_day = 0;  // days since noon UTC, 24 November 4714 BC (proleptic Gregorian)

  static DateTime from_parts(int year, int month, int day, int hour = 0, int minute = 0,
                             double second = 0);
  // Broken-down parts, with the seconds rounded to the nearest millisecond.
  struct Parts {
    int year, month, day, hour, minute, second, millisecond;
  };
  Parts parts() const;
  bool is_midnight() const;
  DateTime date_only() const;
  static DateTime now();  // local wall clock of the server
  bool operator==(const DateTime&) const = default;
};

struct Blob {
  std::string bytes;
  bool operator==(const Blob&) const = default;
};

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : v_(static_cast<std::int64_t>(v)) {}
  Value(std::int64_t v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(DateTime v) : v_(v) {}
  Value(Blob v) : v_(std::move(v)) {}

  bool is_null() const { return v_.index() == 0; }
  bool is_integer() const { return std::holds_alternative<std::int64_t>(v_); }
  bool is_decimal() const { return std::holds_alternative<double>(v_); }
  bool is_number() const { return is_integer() || is_decimal(); }
  bool is_text() const { return std::holds_alternative<std::string>(v_); }
  bool is_datetime() const { return std::holds_alternative<DateTime>(v_); }
  bool is_blob() const { return std::holds_alternative<Blob>(v_); }

  // Natural type of the held value (Unknown for null).
  DataType type() const;

  // Strict accessors: precondition is the matching is_*().
  std::int64_t integer() const { return std::get<std::int64_t>(v_); }
  double decimal() const { return std::get<double>(v_); }
  const std::string& text() const { return std::get<std::string>(v_); }
  DateTime datetime() const { return std::get<DateTime>(v_); }
  const Blob& blob() const { return std::get<Blob>(v_); }

  // Converting accessors; they throw db::Error on a value that does not convert.
  std::int64_t as_integer() const;
  double as_double() const;
  // Text in the invariant form: numbers with a point, dates as
  // "yyyy-mm-dd hh:nn:ss" (the time left out at midnight).
  std::string as_text() const;

  // The value converted to a declared column type (null stays null).
  Value converted_to(DataType type) const;

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, std::int64_t, double, std::string, DateTime, Blob> v_;
};

// A column left empty read as zero or as the empty text.
inline double number_or_zero(const Value& v) {
  return v.is_null() ? 0.0 : v.as_double();
}
inline std::string text_or_empty(const Value& v) {
  return v.is_null() ? std::string() : v.as_text();
}

}  // namespace db
