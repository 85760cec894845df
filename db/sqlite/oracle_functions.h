// Oracle's scalar and aggregate functions for the test plant database: the
// plant's statements call NVL, DECODE, TO_CHAR, TRUNC, SUBSTR... with Oracle's
// rules (empty string = NULL, 1-based characters, decimal comma), and SQLite
// runs them through these implementations. The same rules are callable from
// C++ over db::Value.
//
// Values inside SQLite: Oracle DATE is a REAL Julian day number. Where a
// function cannot tell a date from a number by its arguments (TRUNC/ROUND
// without a format, TO_CHAR without a format, a value turned into text), a
// REAL between 1900-01-01 and 2200-01-01 as a Julian day (2415020.5 to
// 2524593.5) is taken as a date; INTEGER is always a number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"

struct sqlite3;

namespace db::sqlite {

// The session's language conventions, as the plant's language procedure sets
// them for Brazil. One process-wide object; tests change it and restore it.
struct Nls {
  enum class Language { Portuguese, English };
  char decimal = ',';                    // D in number formats, and TO_NUMBER/TO_CHAR without one
  char group = '.';                      // G in number formats
  std::string date_format = "DD/MM/RR";  // TO_CHAR(date) and TO_DATE(text) without a format
  Language language = Language::Portuguese;  // month and day names
  bool week_starts_sunday = true;            // 'D' and TRUNC(date, 'D') follow the territory
};

Nls& nls();  // the process-wide settings

// Longest VARCHAR2 a SQL function returns, as Oracle's standard string size.
inline constexpr std::size_t kMaxVarchar = 4000;

// Installs every function below on a connection (scalar names as Oracle spells
// them, plus oracle_trim, oracle_concat and the aggregate oracle_listagg).
void register_oracle_functions(sqlite3* db);

// --- Conversions (oracle_format.cpp) -------------------------------------
// Errors are db::Error with Oracle's code and text ("ORA-01722: invalid number").

// TO_CHAR: a number or a date by the format. An empty format is Oracle's NULL
// format and gives NULL, as does a NULL value.
Value to_char(const Value& v, std::string_view format, const Nls& nls);
Value to_char(const Value& v, const Nls& nls);  // no format
Value to_number(const Value& v, std::string_view format, const Nls& nls);
Value to_number(const Value& v, const Nls& nls);
Value to_date(const Value& v, std::string_view format, const Nls& nls);
Value to_date(const Value& v, const Nls& nls);

// True when the format has date elements rather than number elements.
bool is_date_format(std::string_view format);
// The ambiguity rule above, for a value arriving from SQLite.
bool looks_like_date(const Value& v);

// --- Numbers (oracle_numbers.cpp) ----------------------------------------
// Decimal rounding of the number's shortest decimal text, half away from zero.
Value round_number(const Value& v, int digits);
Value trunc_number(const Value& v, int digits);
Value mod(const Value& a, const Value& b);

// --- Dates (oracle_dates.cpp) --------------------------------------------
DateTime trunc_date(DateTime d, std::string_view unit, const Nls& nls);
DateTime round_date(DateTime d, std::string_view unit, const Nls& nls);
double months_between(DateTime a, DateTime b);
DateTime add_months(DateTime d, int months);
DateTime last_day(DateTime d);
DateTime next_day(DateTime d, std::string_view day_name, const Nls& nls);

// --- Text (oracle_text.cpp); characters are UTF-8 code points ------------
// Text arguments are text or NULL (the SQL bridge converts numbers first).
Value substr(const Value& s, double position, const double* length);
Value instr(const Value& s, const Value& sub, double position, double occurrence);
Value lpad(const Value& s, double length, const Value& pad, bool left);
Value trim_chars(const Value& s, const Value& chars, bool leading, bool trailing);
Value replace(const Value& s, const Value& search, const Value& replacement);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
std::string initcap(std::string_view s);
std::size_t char_length(std::string_view s);

// Regular expressions: Oracle's argument order; flags 'i', 'c', 'm'.
Value regexp_substr(const Value& s, std::string_view pattern, int position, int occurrence,
                    std::string_view flags, int group);
Value regexp_replace(const Value& s, std::string_view pattern, const Value& replacement,
                     int position, int occurrence, std::string_view flags);
bool regexp_like(std::string_view s, std::string_view pattern, std::string_view flags);

}  // namespace db::sqlite
