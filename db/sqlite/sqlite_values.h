// Typed values across the SQLite boundary: declared Oracle column types,
// column values read by declared type, parameters bound from db::Value.
#pragma once

#include <string_view>

#include "db/connection.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace db::sqlite {

struct DeclaredType {
  DataType type = DataType::Unknown;
  int size = 0;
  int scale = 0;
};

// NUMBER(p) / NUMBER(p,0) / INTEGER -> Integer; NUMBER(p,s>0) / NUMBER /
// FLOAT -> Decimal; VARCHAR2(n) / CHAR(n) / CLOB -> Text; DATE / TIMESTAMP ->
// DateTime; BLOB -> Blob; anything else (or none) -> Unknown.
DeclaredType parse_declared_type(std::string_view decl);

// The value of column `i` of the current row; Unknown types the value by
// what it holds. Empty text reads as NULL, as in Oracle. A REAL number reads
// as the decimal it stands for (real_decimal.h): 0.9 + 0.05 reads 0.95. Dates
// (declared DATE, or an expression REAL in the date range) keep every bit.
Value column_value(sqlite3_stmt* stmt, int i, DataType declared);

// Oracle's text for a number: 1.5, 2, .5, -.25 (no exponent below 1e15).
std::string oracle_number_text(double v);

// Binds a value; empty text binds as NULL, dates as Julian day numbers.
void bind_value(sqlite3_stmt* stmt, int index, const Value& value);

}  // namespace db::sqlite
