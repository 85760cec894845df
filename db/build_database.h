// Builds a test plant database file from the schema/ folder: one file per
// database object in a folder per plant schema (see schema/README.md).
#pragma once

#include <string>
#include <vector>

namespace db {

struct DatabaseUser {
  std::string name;      // stored in upper case, as Oracle stores unquoted names
  std::string password;  // stored as a salted hash only
};

struct BuildOptions {
  // The password of the application role ZENDA_USER; the system's own value
  // by default (the server reads it from config.ini).
  std::string role_password = "QWZ407395260T5MRP8803BK957046";
  std::vector<DatabaseUser> users;
  int hash_iterations = 20000;
};

// Creates the database at `path` (and its sequence file "<path>.sequences")
// from `schema_dir`. Fails with db::Error naming the file and statement that
// did not load; never overwrites an existing database.
void build_database(const std::string& path, const std::string& schema_dir,
                    const BuildOptions& options);

// Moves a sequence of the database at `path` on so that the next value drawn
// is past `value` (for seed rows that hold ids of the sequence); a sequence
// already past it stays. Fails with ORA-02289 for an unknown sequence.
void advance_sequence_past(const std::string& path, const std::string& sequence, long long value);

}  // namespace db
