// TO_CHAR, TO_NUMBER and TO_DATE over db::Value: picks the number or date
// model and applies Oracle's implicit conversions of the argument.
#include "db/sqlite/oracle_common.h"

namespace db::sqlite {

namespace {

constexpr double kFirstDateDay = 2415020.5;  // 1900-01-01
constexpr double kLastDateDay = 2524593.5;   // 2200-01-01

bool empty(const Value& v) {
  return v.is_null() || (v.is_text() && v.text().empty());
}

[[noreturn]] void inconsistent(std::string_view what) {
  ora_error(932, "inconsistent datatypes: " + std::string(what));
}

DateTime as_date(const Value& v, const Nls& nls) {
  if (v.is_datetime()) return v.datetime();
  if (v.is_number()) return DateTime{v.as_double()};
  if (v.is_text()) return parse_date(v.text(), nls.date_format, nls);
  inconsistent("expected DATE got BLOB");
}

Decimal as_decimal(const Value& v, const Nls& nls) {
  if (v.is_number()) return Decimal::from_value(v);
  if (v.is_text()) return Decimal::from_value(parse_number(v.text(), nls));
  if (v.is_datetime()) inconsistent("expected NUMBER got DATE");
  inconsistent("expected NUMBER got BLOB");
}

}  // namespace

bool is_date_format(std::string_view format) {
  return !format.empty() && !is_number_format(format);
}

bool looks_like_date(const Value& v) {
  if (v.is_datetime()) return true;
  return v.is_decimal() && v.decimal() >= kFirstDateDay && v.decimal() < kLastDateDay;
}

Value to_char(const Value& v, std::string_view format, const Nls& nls) {
  if (empty(v) || format.empty()) return Value();
  std::string text = is_date_format(format) ? format_date(as_date(v, nls), format, nls)
                                            : format_number(as_decimal(v, nls), format, nls);
  if (text.empty()) return Value();
  return Value(std::move(text));
}

Value to_char(const Value& v, const Nls& nls) {
  if (empty(v)) return Value();
  if (v.is_text()) return v;
  if (v.is_blob()) inconsistent("expected CHAR got BLOB");
  if (looks_like_date(v)) return Value(format_date(as_date(v, nls), nls.date_format, nls));
  return Value(number_text(Decimal::from_value(v), nls));
}

Value to_number(const Value& v, std::string_view format, const Nls& nls) {
  if (empty(v) || format.empty()) return Value();
  if (v.is_number()) return v;
  if (!v.is_text()) inconsistent("expected NUMBER");
  return parse_number(v.text(), format, nls);
}

Value to_number(const Value& v, const Nls& nls) {
  if (empty(v)) return Value();
  if (v.is_number()) return v;
  if (!v.is_text()) inconsistent("expected NUMBER");
  return parse_number(v.text(), nls);
}

Value to_date(const Value& v, std::string_view format, const Nls& nls) {
  if (empty(v) || format.empty()) return Value();
  if (v.is_text()) return Value(parse_date(v.text(), format, nls));
  // A number is read as its digits, as Oracle reads TO_DATE(20240315, 'YYYYMMDD').
  if (v.is_integer() || (v.is_decimal() && !looks_like_date(v)))
    return Value(parse_date(number_text(Decimal::from_value(v), nls), format, nls));
  // A date given where text is expected goes through its text in the same
  // model, so what the model leaves out (the time, usually) is dropped and
  // the year keeps its four digits.
  const DateTime d = as_date(v, nls);
  return Value(parse_date(format_date(d, format, nls), format, nls));
}

Value to_date(const Value& v, const Nls& nls) {
  return to_date(v, nls.date_format, nls);
}

}  // namespace db::sqlite
