// Installs Oracle's functions on a SQLite connection: one table of rows (name,
// argument counts, handler), a bridge that turns sqlite3_value into db::Value
// with Oracle's empty string = NULL, and the LISTAGG aggregate.
#include "db/sqlite/oracle_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/sqlite/oracle_common.h"

namespace db::sqlite {

// The settings are a function-local static, created on the first call and shared by the whole
// process. Every handler reads them at call time, so a change affects the next SQL call.
Nls& nls() {
  static Nls settings;
  return settings;
}

namespace {

// Each SQLite storage class maps to one Value kind. Zero-byte text becomes NULL, and a zero-length
// blob, whose pointer may be null, becomes an empty Blob. SQLITE_NULL falls to the default and
// gives NULL.
Value from_sqlite(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Value(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return Value(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const int n = sqlite3_value_bytes(v);
      if (n == 0) return Value();  // Oracle's '' is NULL
      return Value(std::string(p, static_cast<std::size_t>(n)));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
      return Value(Blob{std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)))});
    }
    default:
      return Value();
  }
}

// Dates are returned as a Julian day double, so SQL sees a date as a number, and Args::date reads
// such a number back as a date. Empty text is returned as NULL. SQLITE_TRANSIENT makes SQLite copy
// the bytes, because the Value dies when the call returns.
void to_sqlite(sqlite3_context* ctx, const Value& v) {
  if (v.is_null()) {
    sqlite3_result_null(ctx);
  } else if (v.is_integer()) {
    sqlite3_result_int64(ctx, v.integer());
  } else if (v.is_decimal()) {
    sqlite3_result_double(ctx, v.decimal());
  } else if (v.is_datetime()) {
    sqlite3_result_double(ctx, v.datetime().julian_day);
  } else if (v.is_text()) {
    if (v.text().empty())
      sqlite3_result_null(ctx);
    else
      sqlite3_result_text64(ctx, v.text().data(), v.text().size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    sqlite3_result_blob64(ctx, v.blob().bytes.data(), v.blob().bytes.size(), SQLITE_TRANSIENT);
  }
}

// The arguments of one call, with Oracle's implicit conversions; a failed
// conversion names the function and the argument.
class Args {
 public:
  // All arguments are converted up front. name_ is kept only for error messages, and it points at
  // a row's name or a literal, both of which outlive the call.
  Args(const char* name, int argc, sqlite3_value** argv) : name_(name) {
    values_.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) values_.push_back(from_sqlite(argv[i]));
  }
  std::size_t size() const { return values_.size(); }
  bool has(std::size_t i) const { return i < values_.size(); }
  const Value& operator[](std::size_t i) const { return values_[i]; }
  bool any_null() const {
    return std::any_of(values_.begin(), values_.end(), [](const Value& v) { return v.is_null(); });
  }
  bool null(std::size_t i) const { return values_[i].is_null(); }

  // NULL and numbers pass through unchanged. Text is parsed with the current settings, so '12,5'
  // gives 12.5 under the defaults. A failed parse becomes ORA-01722, and any other type becomes
  // ORA-00932.
  Value number(std::size_t i) const {
    const Value& v = values_[i];
    if (v.is_null() || v.is_number()) return v;
    if (v.is_text()) {
      try {
        return parse_number(v.text(), nls());
      } catch (const Error&) {
        fail(1722, "invalid number", i);
      }
    }
    fail(932, "inconsistent datatypes: expected NUMBER", i);
  }
  double real(std::size_t i) const { return number(i).as_double(); }
  // The value is truncated toward zero, so 2.9 gives 2 and -2.9 gives -2. A magnitude of 2e9 or
  // more raises ORA-01428, and so does NaN, because the negated test is true for it.
  int whole(std::size_t i) const {
    const double d = std::trunc(real(i));
    if (!(std::fabs(d) < 2e9)) fail(1428, "argument is out of range", i);
    return static_cast<int>(d);
  }

  // Numbers and dates become text through to_char with the current settings, so 12.5 gives '12,5'.
  // A blob is refused.
  Value text(std::size_t i) const {
    const Value& v = values_[i];
    if (v.is_null() || v.is_text()) return v;
    if (v.is_blob()) fail(932, "inconsistent datatypes: expected CHAR got BLOB", i);
    return to_char(v, nls());
  }
  // The fallback is used when the argument is absent or NULL.
  std::string text_or(std::size_t i, std::string fallback) const {
    if (!has(i) || null(i)) return fallback;
    return text(i).text();
  }

  // A number is read as a Julian day, the form to_sqlite gives dates. Text is parsed with the
  // current date format. NULL falls through to ORA-00932, so every caller here checks for NULL
  // before calling this.
  DateTime date(std::size_t i) const {
    const Value& v = values_[i];
    if (v.is_number()) return DateTime{v.as_double()};
    if (v.is_text()) return parse_date(v.text(), nls().date_format, nls());
    fail(932, "inconsistent datatypes: expected DATE", i);
  }

  // Arguments are counted from 1. For example, TO_NUMBER('abc') reads "invalid number (argument 1
  // of TO_NUMBER: 'abc')".
  [[noreturn]] void fail(int code, std::string_view text, std::size_t i) const {
    std::string where = std::string(text) + " (argument " + std::to_string(i + 1) + " of " + name_;
    if (values_[i].is_text()) where += ": '" + values_[i].text() + "'";
    ora_error(code, where + ")");
  }

 private:
  const char* name_;
  std::vector<Value> values_;
};

using Handler = Value (*)(const Args&);

// Each row ties a SQL name to a handler. call checks the argument count against min_args and
// max_args, and deterministic becomes SQLITE_DETERMINISTIC at registration.
struct Function {
  const char* name;
  int min_args;
  int max_args;  // -1: any number
  Handler handler;
  bool deterministic = true;
};

// Orders values as the plant's comparisons expect: numbers by value, text by
// bytes, numbers before text.
int compare(const Value& a, const Value& b) {
  // Two integers are compared exactly, without going through double, so values beyond 2^53 still
  // order correctly. Any other pair of numbers is compared as doubles. The result is always -1, 0
  // or 1.
  if (a.is_number() && b.is_number()) {
    if (a.is_integer() && b.is_integer())
      return a.integer() < b.integer() ? -1 : a.integer() > b.integer();
    const double x = a.as_double(), y = b.as_double();
    return x < y ? -1 : x > y;
  }
  // A number sorts before any text. Two texts are compared by bytes.
  if (a.is_number() != b.is_number()) return a.is_number() ? -1 : 1;
  const int c = a.as_text().compare(b.as_text());
  return c < 0 ? -1 : c > 0;
}

// DECODE and GREATEST/LEAST compare in the type of their first operand.
Value like(const Value& model, const Value& v) {
  // v is converted to model's type. With a number model, the text '01' becomes the number 1; with
  // a text model, 12.5 becomes '12,5'. If either is NULL, v is returned as it is.
  if (v.is_null() || model.is_null()) return v;
  if (model.is_number() && v.is_text()) return to_number(v, nls());
  if (model.is_text() && v.is_number()) return to_char(v, nls());
  return v;
}

Value fn_nvl(const Args& a) {
  // The second argument is returned only when the first is NULL.
  return a.null(0) ? a[1] : a[0];
}
// NVL2 returns the third argument when the first is NULL, and the second otherwise.
Value fn_nvl2(const Args& a) {
  return a.null(0) ? a[2] : a[1];
}

// DECODE's match of `expr` (already in the first search value's type) with
// one search value; NULL matches NULL.
bool decode_matches(const Value& expr, const Value& first_search, const Value& search_value) {
  // Every search value is converted into the first one's type, so all comparisons happen in one
  // type. Two NULLs match, unlike with =.
  const Value search = like(first_search, search_value);
  return expr.is_null() ? search.is_null() : !search.is_null() && compare(expr, search) == 0;
}

Value fn_decode(const Args& a) {
  // DECODE(expr, search1, result1, ..., [default])
  const Value& first_search = a[1];
  const Value& first_result = a[2];
  const Value expr = like(first_search, a[0]);
  // For DECODE(x, 1, 'a', 2, 'b', 'z'), which has 6 arguments, pairs = 5 / 2 = 2. The even count
  // means the last argument, 'z', is the default. With 5 arguments there is no default, and no
  // match gives NULL.
  const std::size_t pairs = (a.size() - 1) / 2;
  for (std::size_t p = 0; p < pairs; ++p) {
    // The chosen result is converted to the first result's type.
    if (decode_matches(expr, first_search, a[1 + 2 * p])) return like(first_result, a[2 + 2 * p]);
  }
  const bool has_default = a.size() % 2 == 0;
  return has_default ? like(first_result, a[a.size() - 1]) : Value();
}

// ORACLE_DECODE_INDEX(expr, search1, ..., searchN): the 1-based index of the
// search value DECODE would take, or 0; behind the CASE form of a DECODE whose
// branches must not all run.
Value fn_decode_index(const Args& a) {
  // Every argument after the expression counts as a search value, and k is its 1-based position
  // among them.
  const Value& first_search = a[1];
  const Value expr = like(first_search, a[0]);
  for (std::size_t k = 1; k < a.size(); ++k)
    if (decode_matches(expr, first_search, a[k])) return Value(static_cast<std::int64_t>(k));
  return Value(std::int64_t{0});
}

// ORACLE_CHECK_SIZE('"SCHEMA"."TABLE"', column1, value1, maximum1, ...): the
// size check of a table's text columns, run by the triggers the test plant
// database puts on every table. Raises ORA-12899 for the first value longer
// (in characters) than its column, as Oracle refuses it.
Value fn_check_size(const Args& a) {
  // Arguments after the table name are read in threes: column, value, maximum. A trailing
  // incomplete group is not read, because k + 2 must stay below the count.
  for (std::size_t k = 1; k + 2 < a.size(); k += 3) {
    if (a.null(k + 1)) continue;
    const Value text = a.text(k + 1);
    std::size_t characters = 0;
    // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) are counted, so 'Março' is 6
    // bytes but 5 characters.
    for (unsigned char c : text.text()) characters += (c & 0xC0) != 0x80;
    const double maximum = a.real(k + 2);
    if (static_cast<double>(characters) <= maximum) continue;
    ora_error(12899, "value too large for column " + a[0].text() + ".\"" + a[k].text() +
                         "\" (actual: " + std::to_string(characters) +
                         ", maximum: " + std::to_string(static_cast<long long>(maximum)) + ")");
  }
  return Value();
}

Value extreme(const Args& a, int want) {
  // Any NULL argument gives NULL. The others are converted to the first argument's type. want 1
  // keeps the greatest and -1 the least, and the strict > keeps the earliest of equal values.
  if (a.any_null()) return Value();
  Value best = a[0];
  for (std::size_t i = 1; i < a.size(); ++i) {
    const Value v = like(a[0], a[i]);
    if (compare(v, best) * want > 0) best = v;
  }
  return best;
}
Value fn_greatest(const Args& a) {
  return extreme(a, 1);
}
Value fn_least(const Args& a) {
  return extreme(a, -1);
}

Value fn_lpad(const Args& a) {
  if (a.null(0) || a.null(1)) return Value();
  // The pad defaults to one blank. The last argument of lpad chooses the left side (true) or the
  // right side (false).
  return lpad(a.text(0), a.real(1), a.has(2) ? a.text(2) : Value(" "), true);
}
Value fn_rpad(const Args& a) {
  if (a.null(0) || a.null(1)) return Value();
  return lpad(a.text(0), a.real(1), a.has(2) ? a.text(2) : Value(" "), false);
}
Value fn_trim(const Args& a) {
  // The two flags choose the leading and the trailing side. TRIM sets both, LTRIM only the first,
  // RTRIM only the second.
  return trim_chars(a.text(0), a.has(1) ? a.text(1) : Value(" "), true, true);
}
Value fn_ltrim(const Args& a) {
  return trim_chars(a.text(0), a.has(1) ? a.text(1) : Value(" "), true, false);
}
Value fn_rtrim(const Args& a) {
  return trim_chars(a.text(0), a.has(1) ? a.text(1) : Value(" "), false, true);
}

// TRIM([LEADING|TRAILING|BOTH] c FROM x) rewritten as oracle_trim('L'|'T'|'B', c, x).
Value fn_oracle_trim(const Args& a) {
  // A missing or NULL mode means both sides. 'L' trims only the leading side and 'T' only the
  // trailing side, which the two inequalities below encode.
  const std::string mode = a.text_or(0, "B");
  if (mode != "B" && mode != "L" && mode != "T")
    a.fail(1760, "illegal argument for function: trim mode must be 'B', 'L' or 'T'", 0);
  if (a.null(1) || a.null(2)) return Value();
  const Value chars = a.text(1);
  // The trim set must be exactly one character, counted in UTF-8 characters, not bytes.
  if (utf8_length(chars.text()) != 1) ora_error(30001, "trim set should have only one character");
  return trim_chars(a.text(2), chars, mode != "T", mode != "L");
}

Value fn_instr(const Args& a) {
  if (a.any_null()) return Value();
  return instr(a.text(0), a.text(1), a.has(2) ? a.real(2) : 1, a.has(3) ? a.real(3) : 1);
}

Value fn_substr(const Args& a) {
  if (a.any_null()) return Value();
  const double length = a.has(2) ? a.real(2) : 0;
  // The length travels as a pointer, and nullptr means no length was given. The local exists only
  // so that its address can be passed.
  return substr(a.text(0), a.real(1), a.has(2) ? &length : nullptr);
}

Value fn_replace(const Args& a) {
  // Without a third argument, the replacement passed is NULL.
  return replace(a.text(0), a.text(1), a.has(2) ? a.text(2) : Value());
}

Value fn_initcap(const Args& a) {
  return a.null(0) ? Value() : Value(initcap(a.text(0).text()));
}
Value fn_upper(const Args& a) {
  return a.null(0) ? Value() : Value(upper(a.text(0).text()));
}
Value fn_lower(const Args& a) {
  return a.null(0) ? Value() : Value(lower(a.text(0).text()));
}
Value fn_length(const Args& a) {
  if (a.null(0)) return Value();
  // A blob's length is its byte count. Anything else is measured in characters after conversion to
  // text.
  if (a[0].is_blob()) return Value(static_cast<std::int64_t>(a[0].blob().bytes.size()));
  return Value(static_cast<std::int64_t>(char_length(a.text(0).text())));
}

// || and CONCAT: NULL counts as empty; nothing at all is NULL.
Value fn_concat(const Args& a) {
  // NULL operands are skipped, and the others are converted with the current settings. For
  // example, 'Cx ' || NULL || '-' || 3 gives 'Cx -3'. An empty result, as for NULL || '', is NULL.
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a.null(i)) out += a.text(i).text();
  return out.empty() ? Value() : Value(std::move(out));
}

Value fn_to_char(const Args& a) {
  // With one argument, the default model from the settings is used. A NULL model gives NULL, for
  // this function and for the two after it.
  if (!a.has(1)) return to_char(a[0], nls());
  if (a.null(1)) return Value();
  return to_char(a[0], a.text(1).text(), nls());
}
Value fn_to_number(const Args& a) {
  if (!a.has(1)) return to_number(a[0], nls());
  if (a.null(1)) return Value();
  return to_number(a[0], a.text(1).text(), nls());
}
Value fn_to_date(const Args& a) {
  if (!a.has(1)) return to_date(a[0], nls());
  if (a.null(1)) return Value();
  return to_date(a[0], a.text(1).text(), nls());
}

// TRUNC and ROUND serve numbers and dates: a unit text ('MM', 'HH') or a
// date-looking value without one means a date; a digit count means a number.
bool date_form(const Args& a) {
  // With one argument, looks_like_date decides. A second argument that is not text, such as 2,
  // means a number. Text that parses as a number, such as '2', also means a number, while text
  // such as 'MM' means a date.
  if (!a.has(1)) return looks_like_date(a[0]);
  if (!a[1].is_text()) return false;
  try {
    parse_number(a[1].text(), nls());
    return false;
  } catch (const Error&) {
    return true;
  }
}

Value fn_trunc(const Args& a) {
  if (a.any_null()) return Value();
  // A missing unit passes "" to the date rounding. A missing digit count means 0.
  if (date_form(a)) return Value(trunc_date(a.date(0), a.text_or(1, ""), nls()));
  return trunc_number(a.number(0), a.has(1) ? a.whole(1) : 0);
}

Value fn_round(const Args& a) {
  if (a.any_null()) return Value();
  if (date_form(a)) return Value(round_date(a.date(0), a.text_or(1, ""), nls()));
  return round_number(a.number(0), a.has(1) ? a.whole(1) : 0);
}

Value fn_months_between(const Args& a) {
  if (a.any_null()) return Value();
  // The month count is computed as a double, then taken through Decimal.
  return Decimal::from_double(months_between(a.date(0), a.date(1))).to_value();
}
Value fn_add_months(const Args& a) {
  if (a.any_null()) return Value();
  return Value(add_months(a.date(0), a.whole(1)));
}
Value fn_last_day(const Args& a) {
  return a.null(0) ? Value() : Value(last_day(a.date(0)));
}
Value fn_next_day(const Args& a) {
  if (a.any_null()) return Value();
  return Value(next_day(a.date(0), a.text(1).text(), nls()));
}

Value fn_regexp_substr(const Args& a) {
  if (a.null(0) || a.null(1)) return Value();
  // The defaults are position 1, occurrence 1, no match flags, and subexpression 0.
  return regexp_substr(a.text(0), a.text(1).text(), a.has(2) ? a.whole(2) : 1,
                       a.has(3) ? a.whole(3) : 1, a.text_or(4, ""), a.has(5) ? a.whole(5) : 0);
}
Value fn_regexp_replace(const Args& a) {
  if (a.null(0)) return Value();
  // A NULL pattern returns the source text unchanged, and a missing replacement is passed as NULL.
  if (a.null(1)) return a.text(0);
  return regexp_replace(a.text(0), a.text(1).text(), a.has(2) ? a.text(2) : Value(),
                        a.has(3) ? a.whole(3) : 1, a.has(4) ? a.whole(4) : 0, a.text_or(5, ""));
}
Value fn_regexp_like(const Args& a) {
  if (a.null(0) || a.null(1)) return Value();
  // The match is returned as the integer 1 or 0.
  return Value(std::int64_t{regexp_like(a.text(0).text(), a.text(1).text(), a.text_or(2, ""))});
}

Value fn_abs(const Args& a) {
  return a.null(0) ? Value() : abs_number(a.number(0));
}
Value fn_sign(const Args& a) {
  return a.null(0) ? Value() : sign_number(a.number(0));
}
Value fn_floor(const Args& a) {
  return a.null(0) ? Value() : floor_number(a.number(0));
}
Value fn_ceil(const Args& a) {
  return a.null(0) ? Value() : ceil_number(a.number(0));
}
Value fn_sqrt(const Args& a) {
  return a.null(0) ? Value() : sqrt_number(a.number(0));
}
Value fn_mod(const Args& a) {
  return a.any_null() ? Value() : mod(a.number(0), a.number(1));
}
// The divisor of a rewritten "a / b": Oracle refuses to divide by zero.
Value fn_divisor(const Args& a) {
  // The rewritten divisor of a / b passes through here. A number or a text that converts to zero
  // (the text '0' included) raises ORA-01476. Any other type is returned unchecked.
  if (a.null(0)) return Value();
  const Value& v = a[0];
  if (v.is_number() || v.is_text()) {
    if (a.real(0) == 0) ora_error(1476, "divisor is equal to zero");
  }
  return v;
}
Value fn_power(const Args& a) {
  return a.any_null() ? Value() : power_number(a.number(0), a.number(1));
}

// Each row's address becomes the function's SQLite user data. The array therefore has to stay at a
// fixed place for the life of the connection, which namespace-scope storage gives it.
constexpr Function kFunctions[] = {
    {"NVL", 2, 2, fn_nvl},
    {"NVL2", 3, 3, fn_nvl2},
    {"DECODE", 3, -1, fn_decode},
    {"ORACLE_DECODE_INDEX", 2, -1, fn_decode_index},
    {"ORACLE_CHECK_SIZE", 1, -1, fn_check_size},
    {"GREATEST", 1, -1, fn_greatest},
    {"LEAST", 1, -1, fn_least},
    {"LPAD", 2, 3, fn_lpad},
    {"RPAD", 2, 3, fn_rpad},
    {"TRIM", 1, 2, fn_trim},
    {"LTRIM", 1, 2, fn_ltrim},
    {"RTRIM", 1, 2, fn_rtrim},
    {"ORACLE_TRIM", 3, 3, fn_oracle_trim},
    {"INSTR", 2, 4, fn_instr},
    {"SUBSTR", 2, 3, fn_substr},
    {"REPLACE", 2, 3, fn_replace},
    {"INITCAP", 1, 1, fn_initcap},
    {"UPPER", 1, 1, fn_upper},
    {"LOWER", 1, 1, fn_lower},
    {"LENGTH", 1, 1, fn_length},
    {"CONCAT", 2, 2, fn_concat},
    {"ORACLE_CONCAT", 1, -1, fn_concat},
    {"TO_CHAR", 1, 2, fn_to_char},
    {"TO_NUMBER", 1, 2, fn_to_number},
    // The current year and month fill in what a TO_DATE model leaves out.
    {"TO_DATE", 1, 2, fn_to_date, false},
    {"TRUNC", 1, 2, fn_trunc},
    {"ROUND", 1, 2, fn_round},
    {"MONTHS_BETWEEN", 2, 2, fn_months_between},
    {"ADD_MONTHS", 2, 2, fn_add_months},
    {"LAST_DAY", 1, 1, fn_last_day},
    {"NEXT_DAY", 2, 2, fn_next_day},
    {"REGEXP_SUBSTR", 2, 6, fn_regexp_substr},
    {"REGEXP_REPLACE", 2, 6, fn_regexp_replace},
    {"REGEXP_LIKE", 2, 3, fn_regexp_like},
    {"ABS", 1, 1, fn_abs},
    {"SIGN", 1, 1, fn_sign},
    {"FLOOR", 1, 1, fn_floor},
    {"CEIL", 1, 1, fn_ceil},
    {"SQRT", 1, 1, fn_sqrt},
    {"MOD", 2, 2, fn_mod},
    {"POWER", 2, 2, fn_power},
    {"ORACLE_DIVISOR", 1, 1, fn_divisor},
};

void call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The user data is the row this name was registered with.
  const auto* f = static_cast<const Function*>(sqlite3_user_data(ctx));
  try {
    // A count outside the row's range raises ORA-00909. Any exception becomes the statement's
    // error message, so none crosses back into SQLite.
    if (argc < f->min_args || (f->max_args >= 0 && argc > f->max_args))
      ora_error(909, std::string("invalid number of arguments to ") + f->name);
    to_sqlite(ctx, f->handler(Args(f->name, argc, argv)));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// oracle_listagg(value, separator, key1, direction1, ...): LISTAGG ... WITHIN
// GROUP (ORDER BY ...) after the rewrite. Direction 1 is ascending with NULL
// keys last, -1 descending with NULL keys first, as Oracle orders them.
struct ListaggState {
  // Each item holds the text of one non-NULL value and its sort keys, in ORDER BY order.
  struct Item {
    std::string text;
    std::vector<Value> keys;
  };
  std::vector<Item> items;
  std::vector<int> directions;
  std::string separator;
  // The first failure is kept here. Later steps then do nothing, and the final call reports it.
  std::string error;
};

// SQLite's aggregate context holds only a pointer, zeroed on first use, to a heap state. With
// create false it allocates nothing, so a group with no rows yields null.
ListaggState* listagg_state(sqlite3_context* ctx, bool create) {
  auto** slot = static_cast<ListaggState**>(
      sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(ListaggState*)) : 0));
  if (!slot) return nullptr;
  if (!*slot && create) *slot = new ListaggState();
  return *slot;
}

void listagg_step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  ListaggState* state = listagg_state(ctx, true);
  if (!state) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (!state->error.empty()) return;
  try {
    // The arguments are the value, the separator, then a key and direction per ORDER BY term, so
    // the count must be even and at least 2.
    if (argc < 2 || argc % 2 != 0) ora_error(909, "invalid number of arguments to ORACLE_LISTAGG");
    const Args a("ORACLE_LISTAGG", argc, argv);
    state->separator = a.text_or(1, "");
    // The directions are rebuilt from each row, so the last row's are the ones sorting uses. Each
    // must be 1 or -1, and NULL counts as 0 and is refused.
    state->directions.clear();
    for (std::size_t k = 3; k < a.size(); k += 2) {
      const int d = a.null(k) ? 0 : a.whole(k);
      if (d != 1 && d != -1)
        a.fail(1760, "illegal argument for function: direction must be 1 or -1", k);
      state->directions.push_back(d);
    }
    // A NULL value is left out, but its directions have still been checked.
    if (a.null(0)) return;
    ListaggState::Item item{a.text(0).text(), {}};
    for (std::size_t k = 2; k < a.size(); k += 2) item.keys.push_back(a[k]);
    state->items.push_back(std::move(item));
  } catch (const std::exception& e) {
    state->error = e.what();
  }
}

void listagg_final(sqlite3_context* ctx) {
  ListaggState* state = listagg_state(ctx, false);
  // No row ever reached a step, so there is no state: the result is NULL and nothing needs
  // freeing.
  if (!state) {
    sqlite3_result_null(ctx);
    return;
  }
  if (!state->error.empty()) {
    sqlite3_result_error(ctx, state->error.c_str(), -1);
  } else {
    // stable_sort keeps rows with equal keys in the order they arrived.
    std::stable_sort(state->items.begin(), state->items.end(),
                     [&](const ListaggState::Item& x, const ListaggState::Item& y) {
                       for (std::size_t k = 0; k < state->directions.size(); ++k) {
                         const Value& a = x.keys[k];
                         const Value& b = y.keys[k];
                         const int dir = state->directions[k];
                         if (a.is_null() || b.is_null()) {
                           if (a.is_null() == b.is_null()) continue;
                           // Nulls sort as the largest value.
                           return (a.is_null() ? 1 : -1) * dir < 0;
                         }
                         const int c = compare(a, b) * dir;
                         if (c != 0) return c < 0;
                       }
                       return false;
                     });
    std::string out;
    for (std::size_t i = 0; i < state->items.size(); ++i) {
      if (i > 0) out += state->separator;
      out += state->items[i].text;
    }
    // A result longer than kMaxVarchar raises ORA-01489. An empty result, as when every value was
    // NULL, is NULL.
    if (out.size() > kMaxVarchar)
      sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too large", -1);
    else if (out.empty())
      sqlite3_result_null(ctx);
    else
      sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  // The state was allocated by listagg_state, and this final call is its only owner, so it is
  // freed here on the success and error paths alike.
  delete state;
}

// A failed registration throws a Database error carrying SQLite's message and code.
void check(sqlite3* db, int rc, const char* name) {
  if (rc != SQLITE_OK)
    throw Error(Error::Kind::Database,
                std::string("cannot register ") + name + ": " + sqlite3_errmsg(db), rc);
}

}  // namespace

void register_oracle_functions(sqlite3* db) {
  for (const Function& f : kFunctions) {
    // Only TO_DATE leaves out SQLITE_DETERMINISTIC, because it reads the current date.
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    // Registered for any argument count, so that the row's own check reports
    // a wrong count and SQLite's built-in of the same name never answers instead.
    check(db,
          sqlite3_create_function_v2(db, f.name, -1, flags, const_cast<Function*>(&f), call,
                                     nullptr, nullptr, nullptr),
          f.name);
  }
  // The aggregate has no scalar handler, only step and final, and it is not marked deterministic.
  check(db,
        sqlite3_create_function_v2(db, "ORACLE_LISTAGG", -1, SQLITE_UTF8, nullptr, nullptr,
                                   listagg_step, listagg_final, nullptr),
        "ORACLE_LISTAGG");
}

}  // namespace db::sqlite
