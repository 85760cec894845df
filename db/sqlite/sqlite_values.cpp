// Declared types, column reads and parameter binds for the SQLite driver.
#include "db/sqlite/sqlite_values.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "db/sqlite/oracle_functions.h"
#include "db/sqlite/real_decimal.h"

namespace db::sqlite {

// Removes all white space and upper-cases the declaration, so "number ( 10 , 2 )" parses like
// NUMBER(10,2). The base name is the text before the first parenthesis. An unknown base keeps
// Unknown with size and scale 0.
DeclaredType parse_declared_type(std::string_view decl) {
  std::string d;
  for (char c : decl)
    if (!std::isspace(static_cast<unsigned char>(c)))
      d += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  DeclaredType t;
  const std::size_t paren = d.find('(');
  const std::string base = d.substr(0, paren);
  int p = 0, s = 0;
  bool has_scale = false;
  if (paren != std::string::npos) {
    // atoi reads the leading digits and gives 0 for anything else, so NUMBER(*,0) has precision 0
    // and scale 0 and reads as Integer.
    p = std::atoi(d.c_str() + paren + 1);
    const std::size_t comma = d.find(',', paren);
    if (comma != std::string::npos) {
      has_scale = true;
      s = std::atoi(d.c_str() + comma + 1);
    }
  }
  if (base == "NUMBER" || base == "NUMERIC" || base == "DECIMAL") {
    // NUMBER(10) and NUMBER(10,0) are whole and give Integer; NUMBER(10,2) and a bare NUMBER with
    // no parenthesis give Decimal.
    if (paren != std::string::npos && (!has_scale || s == 0)) {
      t.type = DataType::Integer;
    } else {
      t.type = DataType::Decimal;
    }
    t.size = p;
    t.scale = s;
  } else if (base == "INTEGER" || base == "INT" || base == "SMALLINT" || base == "BIGINT") {
    t.type = DataType::Integer;
  } else if (base == "FLOAT" || base == "REAL" || base == "DOUBLE" || base == "BINARY_DOUBLE") {
    t.type = DataType::Decimal;
  } else if (base == "VARCHAR2" || base == "VARCHAR" || base == "CHAR" || base == "NVARCHAR2" ||
             base == "NCHAR" || base == "CLOB" || base == "TEXT" || base == "LONG") {
    t.type = DataType::Text;
    t.size = p;
  } else if (base == "DATE" || base.rfind("TIMESTAMP", 0) == 0) {
    t.type = DataType::DateTime;
  } else if (base == "BLOB" || base == "RAW" || base == "LONGRAW") {
    t.type = DataType::Blob;
    t.size = p;
  }
  return t;
}

// "%.15g" keeps 15 significant digits, so 0.1 + 0.2 prints as 0.3. The zero before the point is
// then dropped, giving .5 and -.25, and an exponent form such as 1e+20 is returned as printed.
std::string oracle_number_text(double v) {
  if (std::isnan(v) || std::isinf(v)) return v > 0 ? "~" : "-~";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  if (s.find('e') != std::string::npos) return s;
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

namespace {

// Types the value by the storage class of the current row. column_value falls back to it for
// Unknown and Blob declarations and for stored kinds its declared cases leave.
Value natural(sqlite3_stmt* stmt, int i, int stored) {
  switch (stored) {
    case SQLITE_INTEGER:
      return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: {
      // An expression column cannot tell a date from a number: a REAL that
      // reads as a date keeps every bit, so that it still equals the stored
      // date it came from (MAX(DATA) read, then bound in a WHERE).
      const double d = sqlite3_column_double(stmt, i);
      const Value v(d);
      return looks_like_date(v) ? v : Value(real_decimal(d));
    }
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      const int n = sqlite3_column_bytes(stmt, i);
      // Zero-length text reads as NULL, since Oracle treats '' and NULL alike.
      if (n == 0) return Value();
      return Value(std::string(p, static_cast<std::size_t>(n)));
    }
    case SQLITE_BLOB: {
      // A zero-length blob can come back as a null pointer; the empty literal gives the string
      // constructor a valid address for length 0.
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
      const int n = sqlite3_column_bytes(stmt, i);
      return Value(Blob{std::string(p ? p : "", static_cast<std::size_t>(n))});
    }
    default:
      return Value();
  }
}

}  // namespace

Value column_value(sqlite3_stmt* stmt, int i, DataType declared) {
  const int stored = sqlite3_column_type(stmt, i);
  if (stored == SQLITE_NULL) return Value();
  const bool numeric = stored == SQLITE_INTEGER || stored == SQLITE_FLOAT;
  switch (declared) {
    case DataType::Integer:
      if (stored == SQLITE_FLOAT) {
        const double d = real_decimal(sqlite3_column_double(stmt, i));
        // Below 9e15 a double holds every whole number exactly. So 3.0 stored in a NUMBER(10)
        // column reads as integer 3, while 2.5 stays a double.
        if (d == std::floor(d) && std::fabs(d) < 9e15) return Value(static_cast<std::int64_t>(d));
        return Value(d);  // never lose a fraction a column should not hold
      }
      break;
    case DataType::Decimal:
      if (stored == SQLITE_FLOAT) return Value(real_decimal(sqlite3_column_double(stmt, i)));
      // An integer stored in a Decimal column is widened to double, so a NUMBER(10,2) column
      // yields a decimal for it.
      if (stored == SQLITE_INTEGER) return Value(sqlite3_column_double(stmt, i));
      break;
    case DataType::Text:
      // A number in a text column reads as its text: 42 as "42", and 0.5 as ".5" through
      // oracle_number_text.
      if (stored == SQLITE_INTEGER) return Value(std::to_string(sqlite3_column_int64(stmt, i)));
      if (stored == SQLITE_FLOAT) return Value(oracle_number_text(sqlite3_column_double(stmt, i)));
      break;
    case DataType::DateTime:
      // Integer and real storage are both taken as a Julian day, the form bind_value writes dates
      // in. Text in a DateTime column falls through to natural.
      if (numeric) return Value(DateTime{sqlite3_column_double(stmt, i)});
      break;
    default:
      break;
  }
  return natural(stmt, i, stored);
}

// SQLITE_TRANSIENT makes SQLite copy text and blob bytes, so the Value may go away once the call
// returns.
void bind_value(sqlite3_stmt* stmt, int index, const Value& v) {
  if (v.is_null()) {
    sqlite3_bind_null(stmt, index);
  } else if (v.is_integer()) {
    sqlite3_bind_int64(stmt, index, v.integer());
  } else if (v.is_decimal()) {
    sqlite3_bind_double(stmt, index, v.decimal());
  } else if (v.is_text()) {
    if (v.text().empty()) {
      sqlite3_bind_null(stmt, index);  // Oracle's empty string is NULL
    } else {
      sqlite3_bind_text(stmt, index, v.text().data(), static_cast<int>(v.text().size()),
                        SQLITE_TRANSIENT);
    }
  } else if (v.is_datetime()) {
    sqlite3_bind_double(stmt, index, v.datetime().julian_day);
  } else if (v.is_blob()) {
    sqlite3_bind_blob(stmt, index, v.blob().bytes.data(), static_cast<int>(v.blob().bytes.size()),
                      SQLITE_TRANSIENT);
  }
}

}  // namespace db::sqlite
