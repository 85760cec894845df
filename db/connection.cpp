// The driver-independent part of the connection interface: name lookups,
// alias resolution and the choice of driver.
#include "db/connection.h"

#include <atomic>
#include <cctype>
#include <filesystem>

#include "db/sqlite/sqlite_connection.h"

namespace db {

// A name matches when neither orders before the other under CaseInsensitiveLess; when column names
// repeat, the first such column wins.
int ResultSet::column_index(std::string_view name) const {
  const CaseInsensitiveLess less;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!less(columns[i].name, name) && !less(name, columns[i].name)) return static_cast<int>(i);
  }
  return -1;
}

// An alias mapped to an empty path counts as unconfigured; a relative path is joined to base_dir
// only when base_dir is set.
std::string Directory::resolve(std::string_view alias) const {
  auto it = aliases.find(alias);
  if (it == aliases.end() || it->second.empty()) {
    throw Error(Error::Kind::Connect, "Database alias \"" + std::string(alias) +
                                          "\" is not configured (config.ini, section [Databases])");
  }
  std::filesystem::path path(it->second);
  if (path.is_relative() && !base_dir.empty()) path = std::filesystem::path(base_dir) / path;
  return path.string();
}

void Connection::rollback_all() noexcept {
  // Each rollback() undoes one level, a save point or the transaction, hence the loop; a rollback
  // that throws ends it, which keeps the noexcept promise.
  while (in_transaction()) {
    try {
      rollback();
    } catch (...) {
      return;
    }
  }
}

// Only an alias that does not resolve is reported here; the file itself is checked by the SQLite
// layer.
std::string database_problem(std::string_view alias, const Directory& directory) {
  std::string path;
  try {
    path = directory.resolve(alias);
  } catch (const Error& e) {
    return e.message();
  }
  return sqlite::database_file_problem(path, alias);
}

namespace {
std::atomic<bool> refused{false};
}

void refuse_commits() {
  // The flag is set before the interrupt, so work that checks it after being interrupted already
  // finds commits refused.
  refused = true;
  sqlite::interrupt_all();
}

void allow_commits() {
  refused = false;
}

bool commits_refused() {
  return refused;
}

std::unique_ptr<Connection> connect(const ConnectParams& params, const Directory& directory) {
  return sqlite::open_connection(directory.resolve(params.alias), params);
}

}  // namespace db
