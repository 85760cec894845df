// Turns SQLite result codes into db::Error with Oracle-style messages where
// the plant's code or operators know the Oracle wording.
#pragma once

#include <string>

struct sqlite3;

namespace db::sqlite {

[[noreturn]] void raise_sqlite_error(sqlite3* db, int rc);

// A failed open or file access caused by the process running out of file
// descriptors ("unable to open database file") is raised as that
// (Error::Kind::OutOfDescriptors); otherwise returns.
void raise_if_out_of_descriptors(sqlite3* db);

}  // namespace db::sqlite
