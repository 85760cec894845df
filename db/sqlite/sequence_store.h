// Oracle sequences of the test plant database. A value drawn is never handed
// out again, even when the transaction that drew it rolls back: as in Oracle,
// sequences are outside transactions. SQLite cannot write past the open
// transaction of its own file, so the counters live in a sidecar file
// "<database>.sequences", written by one process-wide store per file with its
// own connection, each draw committed at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;

namespace db::sqlite {

class SequenceStore {
 public:
  // The store of the sidecar of `database_path`, shared by every connection
  // of this process to that database. Throws db::Error when the sidecar is
  // missing or unusable (it is made with the database, never on the fly).
  static std::shared_ptr<SequenceStore> for_database(const std::string& database_path);

  // Creates the sidecar file for a new database (fails if it exists).
  static void create(const std::string& database_path);
  // Adds a sequence to a sidecar; `start` is the first value handed out.
  static void define(const std::string& database_path, std::string_view name, std::int64_t start,
                     std::int64_t increment);

  static std::string sidecar_path(const std::string& database_path);

  // Draws the next value; throws ORA-02289 for an unknown sequence.
  std::int64_t next(std::string_view name);
  // Moves the sequence so that its next value lies past `value` (a database
  // seeded with rows whose ids came from elsewhere); never moves it back.
  void advance_past(std::string_view name, std::int64_t value);
  bool exists(std::string_view name);

  ~SequenceStore();
  SequenceStore(const SequenceStore&) = delete;
  SequenceStore& operator=(const SequenceStore&) = delete;

 private:
  explicit SequenceStore(sqlite3* db) : db_(db) {}
  std::mutex mutex_;
  sqlite3* db_;
};

}  // namespace db::sqlite
