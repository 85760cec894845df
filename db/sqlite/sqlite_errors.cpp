// SQLite errors as db::Error: busy is its own kind, the database's text kept.
#include "db/sqlite/sqlite_errors.h"

#include <sqlite3.h>

#include "db/error.h"

namespace db::sqlite {

// Reads the OS error number the handle recorded; with a null handle there is nothing to read, so
// it returns without throwing.
void raise_if_out_of_descriptors(sqlite3* db) {
  if (db && is_descriptor_shortage(sqlite3_system_errno(db)))
    throw Error(Error::Kind::OutOfDescriptors, kDescriptorShortageMessage);
}

void raise_sqlite_error(sqlite3* db, int rc) {
  // Masking to the low byte turns extended codes into primary ones, so I/O variants such as a
  // failed read also reach the descriptor check.
  const int file_failure = rc & 0xff;
  if (file_failure == SQLITE_CANTOPEN || file_failure == SQLITE_IOERR)
    raise_if_out_of_descriptors(db);
  // Without a handle, only the generic text for the code is available.
  const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int primary = rc & 0xff;
  // Busy and locked become their own kind, so callers can tell a wait that ran out from a refused
  // statement.
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    throw Error(Error::Kind::Busy,
                "The database is busy: another connection holds it (" + msg + "); try again", rc);
  }
  // Messages raised by our own functions already carry their Oracle code.
  if (msg.rfind("ORA-", 0) == 0 || msg.rfind("PLS-", 0) == 0)
    throw Error(Error::Kind::Database, msg, rc);
  // These compare the full extended code, so a plain constraint code falls through to the later
  // checks.
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
    throw Error(Error::Kind::Database, "ORA-00001: unique constraint violated (" + msg + ")", rc);
  if (rc == SQLITE_CONSTRAINT_NOTNULL)
    throw Error(Error::Kind::Database, "ORA-01400: cannot insert NULL (" + msg + ")", rc);
  if (rc == SQLITE_CONSTRAINT_FOREIGNKEY)
    throw Error(Error::Kind::Database, "ORA-02291: integrity constraint violated (" + msg + ")",
                rc);
  // A message such as "no such table: x" becomes ORA-00942 with SQLite's text kept in parentheses.
  if (msg.rfind("no such table", 0) == 0)
    throw Error(Error::Kind::Database, "ORA-00942: table or view does not exist (" + msg + ")", rc);
  if (msg.rfind("no such column", 0) == 0)
    throw Error(Error::Kind::Database, "ORA-00904: invalid identifier (" + msg + ")", rc);
  throw Error(Error::Kind::Database, msg, rc);
}

}  // namespace db::sqlite
