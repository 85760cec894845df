// The database connection interface every service module talks to. The plant
// runs Oracle; the embedded default is SQLite with an Oracle dialect layer
// (db/sqlite/). Nothing outside db/ depends on a particular driver.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/value.h"

namespace db {

// Column of a result set as the driver declares it.
struct Column {
  std::string name;  // as the statement names it, upper case for plain columns
  DataType type = DataType::Unknown;
  int size = 0;  // characters for text, digits for numbers (0 when unknown)
  int scale = 0;
  std::string origin_table;  // schema-qualified table the column comes from, if any
  std::string origin_column;
};

// Named parameters, looked up by name in any letter case.
using Params = std::map<std::string, Value, CaseInsensitiveLess>;
// Macros (&name in the statement) are raw SQL text substituted before execution.
using Macros = std::map<std::string, std::string, CaseInsensitiveLess>;

struct ResultSet {
  std::vector<Column> columns;
  std::vector<std::vector<Value>> rows;
  int column_index(std::string_view name) const;  // -1 when absent; any letter case
};

struct ConnectParams {
  std::string alias;  // database alias; resolved to a file by the driver's directory
  std::string user;
  std::string password;  // never logged
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Runs a statement that yields rows. Values are typed by the driver's
  // declared column types.
  virtual ResultSet query(std::string_view sql, const Params& params = {},
                          const Macros& macros = {}) = 0;
  // Streams rows to a callback instead of materialising them; the columns are
  // passed before the first row.
  virtual void query_each(std::string_view sql, const Params& params, const Macros& macros,
                          const std::function<void(const std::vector<Column>&)>& on_columns,
                          const std::function<void(const std::vector<Value>&)>& on_row) = 0;
  // Prepares a statement without running it and answers the columns it would
  // yield (none for a block); throws db::Error with the database's message
  // when the statement does not prepare.
  virtual std::vector<Column> describe(std::string_view sql, const Macros& macros = {}) = 0;
  // Runs a statement or an anonymous BEGIN ... END; block; answers the number
  // of rows it changed.
  virtual std::int64_t execute(std::string_view sql, const Params& params = {},
                               const Macros& macros = {}) = 0;

  // Outside a transaction each statement commits on its own. A start inside
  // an active transaction opens a save point: its commit keeps the work inside
  // the outer transaction, its rollback undoes only the work since its start.
  virtual void start_transaction() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool in_transaction() const = 0;
  // After a failure: rolls back every open level (save points and the
  // transaction); never throws.
  void rollback_all() noexcept;

  // The database user this connection works as, as the database spells it.
  virtual std::string user_name() const = 0;

  // True when a sequence with this schema-qualified name exists.
  virtual bool sequence_exists(std::string_view qualified_name) = 0;

  // Columns and primary key of a table, for change sets whose query declares
  // no column flags.
  virtual std::vector<Column> table_columns(std::string_view qualified_table) = 0;
  virtual std::vector<std::string> primary_key(std::string_view qualified_table) = 0;
};

// Where aliases resolve to databases; built from the "Databases" section of
// config.ini (ALIAS=path, relative paths taken from base_dir).
struct Directory {
  std::map<std::string, std::string, CaseInsensitiveLess> aliases;
  std::string base_dir;
  std::string resolve(std::string_view alias) const;  // throws db::Error naming the alias
};

// What keeps the database of an alias from serving, in words for the server
// log ("... does not exist", "... is a directory", "... is not a database");
// empty when it looks usable. Opens no connection.
std::string database_problem(std::string_view alias, const Directory& directory);

// Server shutdown: once the host's grace period for running calls has ended,
// refuse_commits() makes every connection roll back instead of committing
// (commit raises db::Error) and refuse new statements, and interrupts the
// statements running now, so that a call still in flight stores nothing.
// allow_commits() lifts it when the host serves again.
void refuse_commits();
void allow_commits();
bool commits_refused();
inline constexpr const char* kShutdownMessage =
    "O servidor está sendo encerrado: a operação foi desfeita.";

// Opens a connection; throws db::Error with the database's message on bad
// credentials, unknown alias or an unusable database file.
std::unique_ptr<Connection> connect(const ConnectParams& params, const Directory& directory);

}  // namespace db
