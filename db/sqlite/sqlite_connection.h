// The SQLite driver of db::Connection: the embedded test plant database,
// running the service modules' Oracle SQL through the dialect layer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace db::sqlite {

// Opens the database file at `path` (never creates one) and logs on as
// params.user. Throws db::Error (Kind::Connect) for an unusable file and
// ORA-01017 for a wrong user/password pair.
std::unique_ptr<Connection> open_connection(const std::string& path, const ConnectParams& params);

// Why the file at `path` cannot be the database of `alias`; empty when it is
// a readable SQLite database file.
std::string database_file_problem(const std::string& path, std::string_view alias);

// Interrupts the statement running on every open connection (any thread).
void interrupt_all();

}  // namespace db::sqlite
