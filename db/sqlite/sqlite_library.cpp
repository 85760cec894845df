// The one-time set-up of the SQLite library for this server.
#include "db/sqlite/sqlite_library.h"

#include <sqlite3.h>

#include <mutex>

namespace db::sqlite {

namespace {

// SQLite's memory statistics are kept under one process-wide mutex taken on
// every allocation it makes: with a worker per call, label reads spent a
// third of their time waiting on it. Nothing here reads those statistics.
// Every page cache, also the one of each temporary table a statement
// materializes, would start with one block of 20 pages (some 90 KB): freed at
// the end of the statement at the top of the heap, it is given back to the
// system and faulted in again by the next statement. Pages come one by one.
void configure_library() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Fails only when the library is already in use, with the defaults kept.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    sqlite3_initialize();
  });
}

}  // namespace

int open_database(const std::string& path, int flags, sqlite3** db) {
  configure_library();
  return sqlite3_open_v2(path.c_str(), db, flags, nullptr);
}

}  // namespace db::sqlite
