// Sequence counters in the sidecar file, drawn with immediate commits.
#include "db/sqlite/sequence_store.h"

#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/sqlite/sqlite_errors.h"
#include "db/sqlite/sqlite_library.h"

namespace db::sqlite {

namespace {

// Turns the connection's last error into a db::Error and never returns. A null handle gets a
// generic error with an "out of memory" message. The low byte of the extended code is the primary
// code, so SQLITE_BUSY_SNAPSHOT (517) masks to 5 and maps to Kind::Busy, letting callers tell lock
// contention from other failures.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  // Runs before the code and message are read, so whatever it raises takes precedence over the
  // Busy or Database error built below.
  raise_if_out_of_descriptors(db);
  const int rc = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
  const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
  const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
  throw Error(busy ? Error::Kind::Busy : Error::Kind::Database, what + ": " + msg, rc);
}

// Opens without SQLite's own connection mutex; the store's mutex_ serializes next, advance_past
// and exists instead. On failure the half-opened handle is closed before throwing, and a
// descriptor shortage is reported as OutOfDescriptors rather than Connect.
sqlite3* open_sidecar(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (open_database(path, flags | SQLITE_OPEN_NOMUTEX, &db) != SQLITE_OK) {
    // The message and system errno are read before sqlite3_close, since the handle is gone
    // afterwards.
    const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    const bool out_of_descriptors = db && is_descriptor_shortage(sqlite3_system_errno(db));
    sqlite3_close(db);
    if (out_of_descriptors) throw Error(Error::Kind::OutOfDescriptors, kDescriptorShortageMessage);
    throw Error(Error::Kind::Connect, "Cannot open the sequence file " + path + ": " + msg);
  }
  // Waits up to 10 s for a lock held by another connection or process before a statement fails
  // with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 10000);
  return db;
}

void exec(sqlite3* db, const char* sql, const std::string& what) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, what);
}

// Maps a canonical database path to its store. The weak_ptrs never keep a store alive: once the
// last owner drops it, the sidecar handle closes and the next for_database call opens a fresh one.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<SequenceStore>> stores;
};
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::string SequenceStore::sidecar_path(const std::string& database_path) {
  return database_path + ".sequences";
}

std::shared_ptr<SequenceStore> SequenceStore::for_database(const std::string& database_path) {
  std::error_code ec;
  // weakly_canonical resolves "." and ".." and symlinks, so "a/../db" and "db" share one store; on
  // error the path as given becomes the key.
  std::string key = std::filesystem::weakly_canonical(database_path, ec).string();
  if (ec) key = database_path;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // operator[] inserts an empty weak_ptr for a new key, and lock() on it or on an expired entry
  // yields null, so control falls through and the entry is replaced below. The registry mutex is
  // held across the open, so two threads cannot build two stores for one database.
  if (auto existing = r.stores[key].lock()) return existing;
  const std::string path = sidecar_path(key);
  if (!std::filesystem::exists(path))
    throw Error(Error::Kind::Connect, "The sequence file " + path + " of the database is missing");
  // Opened without SQLITE_OPEN_CREATE, so a sidecar is never made here.
  sqlite3* db = open_sidecar(path, SQLITE_OPEN_READWRITE);
  sqlite3_stmt* check = nullptr;
  // The LIMIT 0 probe is only prepared, never stepped; preparing fails when the file is not a
  // database or lacks the table.
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM tarvos_sequence LIMIT 0", -1, &check, nullptr) !=
      SQLITE_OK) {
    // fail always throws, so the catch only closes the handle and rethrows the same error.
    try {
      fail(db, "The sequence file " + path + " is not usable");
    } catch (...) {
      sqlite3_close(db);
      throw;
    }
  }
  sqlite3_finalize(check);
  // Sidecars made before reserved blocks have no cache column.
  const bool caches = sqlite3_prepare_v2(db, "SELECT cache FROM tarvos_sequence LIMIT 0", -1,
                                         &check, nullptr) == SQLITE_OK;
  // Finalizes the probe whether or not it prepared; finalizing a null statement does nothing.
  sqlite3_finalize(check);
  // The store takes ownership of db and closes it in its destructor.
  std::shared_ptr<SequenceStore> store(new SequenceStore(db, caches));
  r.stores[key] = store;
  return store;
}

void SequenceStore::create(const std::string& database_path) {
  const std::string path = sidecar_path(database_path);
  // An existing sidecar is refused, so its counters are left untouched.
  if (std::filesystem::exists(path))
    throw Error(Error::Kind::Database, "The sequence file " + path + " already exists");
  sqlite3* db = open_sidecar(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    // WAL mode is stored in the file, so later connections from for_database and define use it
    // too, and readers do not block the committing draws.
    exec(db, "PRAGMA journal_mode=WAL", "sequence file");
    exec(db,
         "CREATE TABLE tarvos_sequence(name TEXT PRIMARY KEY, next_value INTEGER NOT NULL,"
         " increment INTEGER NOT NULL, cache INTEGER NOT NULL DEFAULT 1)",
         "sequence file");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

void SequenceStore::define(const std::string& database_path, std::string_view name,
                           std::int64_t start, std::int64_t increment, std::int64_t cache) {
  // Uses its own short-lived connection rather than the registry, so it works whether or not a
  // store is open for the database.
  sqlite3* db = open_sidecar(sidecar_path(database_path), SQLITE_OPEN_READWRITE);
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "INSERT INTO tarvos_sequence(name, next_value, increment, cache) VALUES (?, ?, ?, ?)", -1,
      &st, nullptr);
  if (rc == SQLITE_OK) {
    // Names are stored lower-cased, as next, advance_past and exists look them up, so "Orders_Seq"
    // and "ORDERS_SEQ" are one sequence. A duplicate name violates the PRIMARY KEY, the step fails
    // and fail reports it.
    const std::string key = lower(name);
    sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, start);
    sqlite3_bind_int64(st, 3, increment);
    // A cache below 1 is stored as 1, so each draw reserves at least one value.
    sqlite3_bind_int64(st, 4, cache < 1 ? 1 : cache);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    try {
      fail(db, "CREATE SEQUENCE " + std::string(name));
    } catch (...) {
      sqlite3_close(db);
      throw;
    }
  }
  sqlite3_close(db);
}

// Serves values from the in-memory block first and touches the sidecar only when the block is used
// up. Example: increment 1, cache 20, next_value 100: the UPDATE stores 120 and returns 100; 100
// is handed out and the block keeps next 101 with 19 left. Values of a block left unused when the
// store is destroyed are skipped for good, since the file already counts past them.
std::int64_t SequenceStore::next(std::string_view name) {
  std::lock_guard lock(mutex_);
  const std::string key = lower(name);
  if (auto b = blocks_.find(key); b != blocks_.end() && b->second.left > 0) {
    const std::int64_t value = b->second.next;
    b->second.next += b->second.increment;
    --b->second.left;
    return value;
  }
  sqlite3_stmt* st = nullptr;
  // The block is reserved (committed) before any of its values is handed out.
  const char* draw = caches_
                         ? "UPDATE tarvos_sequence SET next_value = next_value + increment * cache"
                           " WHERE name = ? RETURNING next_value - increment * cache,"
                           " increment, cache"
                         : "UPDATE tarvos_sequence SET next_value = next_value + increment"
                           " WHERE name = ? RETURNING next_value - increment, increment, 1";
  if (sqlite3_prepare_v2(db_, draw, -1, &st, nullptr) != SQLITE_OK)
    fail(db_, "sequence " + std::string(name));
  sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  // DONE on the first step means the UPDATE matched no row, so the name is undefined.
  if (rc == SQLITE_DONE) {
    sqlite3_finalize(st);
    throw Error(Error::Kind::Database, "ORA-02289: sequence does not exist", 2289);
  }
  if (rc != SQLITE_ROW) {
    sqlite3_finalize(st);
    fail(db_, "sequence " + std::string(name));
  }
  // RETURNING sees the updated row, which is why the SQL subtracts increment * cache to yield the
  // block's first value.
  const std::int64_t value = sqlite3_column_int64(st, 0);
  const std::int64_t increment = sqlite3_column_int64(st, 1);
  const std::int64_t cache = sqlite3_column_int64(st, 2);
  rc = sqlite3_step(st);  // completes the statement, which commits the draw
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) fail(db_, "sequence " + std::string(name));
  // Only cache - 1 values remain after the one returned; with cache 1 or a sidecar without the
  // cache column nothing is kept and every call draws. The assignment replaces the exhausted block
  // for this key.
  if (cache > 1) blocks_[key] = Block{value + increment, increment, cache - 1};
  return value;
}

// The WHERE clause moves the counter only forward. Example: next_value 50 and value 80 store 81;
// value 30 leaves 50. An unknown name matches no row and returns without error.
void SequenceStore::advance_past(std::string_view name, std::int64_t value) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_,
                         "UPDATE tarvos_sequence SET next_value = ?"
                         " WHERE name = ? AND next_value <= ?",
                         -1, &st, nullptr) != SQLITE_OK)
    fail(db_, "sequence " + std::string(name));
  const std::string key = lower(name);
  blocks_.erase(key);  // a reserved block may lie below the seeded ids
  sqlite3_bind_int64(st, 1, value + 1);
  sqlite3_bind_text(st, 2, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 3, value);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) fail(db_, "sequence " + std::string(name));
}

// Any step result other than a row, errors included, reads as false.
bool SequenceStore::exists(std::string_view name) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT 1 FROM tarvos_sequence WHERE name = ?", -1, &st, nullptr) !=
      SQLITE_OK)
    fail(db_, "sequence " + std::string(name));
  const std::string key = lower(name);
  sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

// Runs when the last shared_ptr to the store is released.
SequenceStore::~SequenceStore() {
  sqlite3_close(db_);
}

}  // namespace db::sqlite
