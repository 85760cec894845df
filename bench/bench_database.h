// What the benchmarks over a grown demo database share: a module connection,
// as the demo user, to the database their script names in an environment
// variable, and a statement printed as the SQLite driver runs it with
// SQLite's query plan.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "db/connection.h"
#include "db/sqlite/oracle_dialect.h"
#include "frame/module_connection.h"
#include "frame/session_data.h"
#include "frame/settings.h"

namespace bench {

// The value of an environment variable the benchmark's script sets; without
// it the program stops, naming the script.
inline std::string from_script(const char* name, const char* script) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    std::fprintf(stderr, "%s must be set (see %s)\n", name, script);
    std::exit(2);
  }
  return value;
}

struct DemoConnection {
  frame::SessionData session;
  frame::ServerSettings settings;
  std::unique_ptr<frame::ModuleConnection> connection;

  explicit DemoConnection(const std::string& path) {
    settings.databases.aliases["DEMO"] = path;
    session.set("database", "DEMO");
    session.set("username", "DEMO");
    session.set("password", "demo");
    connection = std::make_unique<frame::ModuleConnection>(session, settings);
  }
};

// An Oracle statement as the SQLite driver runs it, then SQLite's plan for it.
inline void print_plan(db::Connection& connection, const std::string& title,
                       const std::string& oracle, const db::Params& params) {
  db::sqlite::Catalog catalog;
  catalog.schemas = db::sqlite::Catalog::plant_schemas();
  std::printf("-- %s as the SQLite driver runs it:\n%s\n\n-- EXPLAIN QUERY PLAN:\n", title.c_str(),
              db::sqlite::translate(oracle, catalog, "DEMO").sql.c_str());
  const db::ResultSet plan = connection.query("EXPLAIN QUERY PLAN " + oracle, params);
  const int detail = plan.column_index("detail");
  for (const auto& row : plan.rows) std::printf("%s\n", row.at(detail).as_text().c_str());
  std::printf("\n");
}

}  // namespace bench
