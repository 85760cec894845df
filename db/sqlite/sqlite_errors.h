// Turns SQLite result codes into db::Error with Oracle-style messages where
// the plant's code or operators know the Oracle wording.
#pragma once

#include <string>

struct sqlite3;

namespace db::sqlite {

[[noreturn]] void raise_sqlite_error(sqlite3* db, int rc);

}  // namespace db::sqlite
