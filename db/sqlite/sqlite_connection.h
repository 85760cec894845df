// The SQLite driver of db::Connection: the embedded test plant database,
// running the service modules' Oracle SQL through the dialect layer.
#pragma once

#include <memory>
#include <string>

#include "db/connection.h"

namespace db::sqlite {

// Opens the database file at `path` (never creates one) and logs on as
// params.user. Throws db::Error (Kind::Connect) for an unusable file and
// ORA-01017 for a wrong user/password pair.
std::unique_ptr<Connection> open_connection(const std::string& path, const ConnectParams& params);

}  // namespace db::sqlite
