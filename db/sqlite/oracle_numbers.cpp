// Oracle's number functions: ROUND and TRUNC at a number of decimal places,
// MOD with the sign of the dividend, and the plain arithmetic ones. Rounding
// works on the decimal digits, so ROUND(2.675, 2) is 2.68 as in Oracle.
#include <cmath>
#include <limits>

#include "db/sqlite/oracle_common.h"

namespace db::sqlite {

namespace {

// Infinite or NaN results become ORA-01426 rather than being stored.
Value from_double(double d) {
  if (!std::isfinite(d)) ora_error(1426, "numeric overflow");
  return Decimal::from_double(d).to_value();
}

}  // namespace

// NULL passes through unchanged, and rounding is done on the decimal digits.
Value round_number(const Value& v, int digits) {
  if (v.is_null()) return v;
  Decimal d = Decimal::from_value(v);
  d.round(digits);
  return d.to_value();
}

Value trunc_number(const Value& v, int digits) {
  if (v.is_null()) return v;
  Decimal d = Decimal::from_value(v);
  d.truncate(digits);
  return d.to_value();
}

// C++ % truncates toward zero, so the remainder takes the dividend's sign: -7 % 3 is -1, and 7 %
// -3 is 1.
Value mod(const Value& a, const Value& b) {
  if (a.is_null() || b.is_null()) return Value();
  if (a.is_integer() && b.is_integer()) {
    // A zero divisor returns the dividend, as the tests expect for mod(7,0).
    if (b.integer() == 0) return a;
    if (b.integer() == -1) return Value(std::int64_t{0});  // avoids INT64_MIN % -1
    return Value(a.integer() % b.integer());
  }
  // Scale both to integers at their decimal places so that MOD(5.5, 0.1) is
  // exactly 0, then divide back.
  const Decimal da = Decimal::from_value(a), db_ = Decimal::from_value(b);
  if (db_.is_zero()) return a;
  const int scale = std::max(da.scale(), db_.scale());
  const double x = a.as_double(), y = b.as_double();
  const double factor = std::pow(10.0, scale);
  // The 9e15 bound keeps both scaled values below 2^53, where doubles still hold every integer
  // exactly.
  if (scale <= 15 && std::fabs(x) * factor < 9e15 && std::fabs(y) * factor < 9e15) {
    const auto xi = static_cast<std::int64_t>(std::llround(x * factor));
    const auto yi = static_cast<std::int64_t>(std::llround(y * factor));
    Decimal r = Decimal::from_integer(xi % yi);
    r.point -= scale;
    return r.to_value();
  }
  // Operands too large or too precise for scaling fall back to the binary remainder.
  return from_double(std::fmod(x, y));
}

Value abs_number(const Value& v) {
  if (v.is_integer()) {
    // Negating INT64_MIN would overflow, so that one value is returned as a double.
    if (v.integer() == std::numeric_limits<std::int64_t>::min()) return Value(-v.as_double());
    return Value(v.integer() < 0 ? -v.integer() : v.integer());
  }
  return Value(std::fabs(v.decimal()));
}

Value sign_number(const Value& v) {
  const double d = v.as_double();
  return Value(std::int64_t{d > 0 ? 1 : d < 0 ? -1 : 0});
}

// Truncation goes toward zero, so a negative number with a fraction needs one less: -2.5 truncates
// to -2, then becomes -3. CEIL mirrors this for positive numbers.
Value floor_number(const Value& v) {
  if (v.is_integer()) return v;
  Decimal d = Decimal::from_value(v);
  const bool had_fraction = d.scale() > 0;
  d.truncate(0);
  Value r = d.to_value();
  return had_fraction && v.decimal() < 0 ? from_double(r.as_double() - 1) : r;
}

Value ceil_number(const Value& v) {
  if (v.is_integer()) return v;
  Decimal d = Decimal::from_value(v);
  const bool had_fraction = d.scale() > 0;
  d.truncate(0);
  Value r = d.to_value();
  return had_fraction && v.decimal() > 0 ? from_double(r.as_double() + 1) : r;
}

// A negative base with a non-integer exponent has no real result and raises ORA-01428, naming the
// base.
Value power_number(const Value& a, const Value& b) {
  const double x = a.as_double(), y = b.as_double();
  if (x < 0 && y != std::floor(y))
    ora_error(1428, "argument '" + a.as_text() + "' is out of range");
  return from_double(std::pow(x, y));
}

// A negative argument raises ORA-01428 before sqrt would return NaN.
Value sqrt_number(const Value& v) {
  const double x = v.as_double();
  if (x < 0) ora_error(1428, "argument '" + v.as_text() + "' is out of range");
  return from_double(std::sqrt(x));
}

}  // namespace db::sqlite
