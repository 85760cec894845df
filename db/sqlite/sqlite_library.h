// Every database file of the embedded driver is opened here, so that SQLite
// is set up for a multi-threaded server before its first use.
#pragma once

#include <string>

struct sqlite3;

namespace db::sqlite {

// sqlite3_open_v2 after the library's one-time set-up; returns its code.
int open_database(const std::string& path, int flags, sqlite3** db);

}  // namespace db::sqlite
