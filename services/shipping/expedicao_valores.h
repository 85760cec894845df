// The shipping dock's argument conversions and change-set row reads: texts a
// terminal sends for integers and numbers, and the values of one row of a
// change set by column name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/value.h"
#include "frame/query.h"
#include "frame/settings.h"
#include "frame/table.h"

namespace services::expedicao {

// A whole number sent as text, read strictly: blanks, signs other than a
// leading "-", decimals or letters fail with "'<text>' is not a valid integer
// value".
std::int64_t inteiro_estrito(std::string_view text);

// A number sent as text in the regional format; "'<text>' is not a valid
// floating point value" otherwise. Whole numbers come back as integers, so
// they compare with integer keys as the plant database does.
db::Value numero_texto(std::string_view text, const frame::RegionalSettings& regional);

// The value of a column of a change-set row: the current values, or the
// original ones (a deleted row has only those). Null when the set lacks the
// column.
db::Value valor_linha(const frame::Table& t, const frame::Row& row, std::string_view field,
                      bool original = false);

// A flag of a change-set row as the terminal set it: 1 only when the value is
// the number 1 (or its text).
bool marcado(const db::Value& flag);

// Runs `work` in one transaction of its own on the connection (a save point
// when one is open): on any failure nothing of it stays.
template <class Work>
void em_transacao(db::Connection& c, Work&& work) {
  c.start_transaction();
  try {
    work();
    c.commit();
  } catch (...) {
    c.rollback_all();
    throw;
  }
}

// Fields of the shipping statements that terminals edit: the key, columns
// written back to the update table, and columns that are only shown
// (computed or joined, never written).
inline frame::FieldDef campo_chave(const char* name, db::DataType type) {
  return {.name = name, .type = type, .in_key = true, .in_where = true, .in_update = true};
}
inline frame::FieldDef campo_gravado(const char* name, db::DataType type) {
  return {.name = name, .type = type, .in_update = true};
}
inline frame::FieldDef campo_exibido(const char* name, db::DataType type) {
  return {.name = name, .type = type, .base = false};
}

}  // namespace services::expedicao
