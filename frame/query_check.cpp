// The statement check of the query catalogues.
#include "frame/query_check.h"

#include <algorithm>
#include <exception>

#include "frame/query_catalogue.h"
#include "frame/table.h"

namespace frame {

namespace {

// Columns are compared with names_equal, the comparison used for fields and tables throughout the
// check.
bool has_column(const std::vector<db::Column>& columns, std::string_view name) {
  return std::any_of(columns.begin(), columns.end(),
                     [&](const db::Column& c) { return names_equal(c.name, name); });
}

// Without the schema: "ZENDA_PEC.REGISTRO_ABATE" and "registro_abate" name
// the same table to a driver that reports bare origin tables.
std::string_view bare(std::string_view table) {
  // Only the text after the last dot is kept; a name with no dot comes back whole.
  const auto dot = table.rfind('.');
  return dot == std::string_view::npos ? table : table.substr(dot + 1);
}

}  // namespace

// A linear search in insertion order: with duplicate names the first one added wins, and an
// unknown name gives nullptr.
const QueryDef* QueryCatalogue::find(std::string_view name) const {
  for (const auto& def : definitions_)
    if (def.name == name) return &def;
  return nullptr;
}

// Problems are collected rather than thrown, so one run reports every mismatch of a definition; it
// stops early only where a later step needs what failed.
std::vector<std::string> check_query(db::Connection& connection, const QueryDef& def) {
  std::vector<std::string> problems;
  std::vector<db::Column> columns;
  try {
    // If the statement cannot be described, the database's message is the only problem, since
    // every later check needs its columns.
    columns = connection.describe(def.sql);
  } catch (const std::exception& e) {
    problems.push_back(e.what());
    return problems;
  }
  for (const auto& field : def.fields)
    if (!has_column(columns, field.name))
      problems.push_back("field " + field.name + " is not a column of the statement");

  // The update table matters to statements that write: declared flags or a
  // declared update table.
  if (!def.has_flags() && def.update_table.empty()) return problems;
  // A writing definition with no declared table and no top-level FROM name cannot be checked
  // further.
  const std::string table = def.target_table();
  if (table.empty()) {
    problems.push_back("no update table: declare one");
    return problems;
  }
  std::vector<db::Column> table_columns;
  std::vector<std::string> key;
  try {
    // Both lookups share one try, so a failure of either is reported with the table's name and the
    // database's message.
    table_columns = connection.table_columns(table);
    key = connection.primary_key(table);
  } catch (const std::exception& e) {
    problems.push_back("update table " + table + ": " + e.what());
    return problems;
  }
  // An empty column list is taken to mean that the table does not exist.
  if (table_columns.empty()) {
    problems.push_back("update table " + table + " does not exist");
    return problems;
  }
  for (const auto& field : def.fields) {
    const std::string& column = field.origin.empty() ? field.name : field.origin;
    // Only base-table fields that are written, locate a row or identify it need a column in the
    // update table; joined fields (base false) are exempt, and origin overrides the name.
    if ((field.in_update || field.in_where || field.in_key) && field.base &&
        !has_column(table_columns, column))
      problems.push_back("field " + field.name + " is written or located by column " + column +
                         ", which " + table + " does not have");
  }
  // The declared key locates one row: it must be the table's primary key.
  std::vector<std::string> declared;
  for (const auto& field : def.fields)
    if (field.in_key) declared.push_back(field.origin.empty() ? field.name : field.origin);
  // The check runs only when both sides are nonempty; "same" is mutual containment by names_equal,
  // ignoring order and repeats: declared {DESCRICAO} against primary key {ID_RACA} fails, while
  // {ID_RACA, ID_RACA} matches {ID_RACA}.
  if (!declared.empty() && !key.empty()) {
    const auto same = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
      return std::all_of(a.begin(), a.end(), [&](const std::string& n) {
        return std::any_of(b.begin(), b.end(),
                           [&](const std::string& m) { return names_equal(n, m); });
      });
    };
    if (!same(declared, key) || !same(key, declared))
      problems.push_back("key fields differ from the primary key of " + table);
  }
  // A column the statement takes from another table must not be written.
  for (const auto& field : def.fields) {
    if (!field.in_update || !field.base) continue;
    // A column with no reported origin table is not judged, and schemas are stripped from both
    // names before comparing.
    for (const auto& c : columns)
      if (names_equal(c.name, field.name) && !c.origin_table.empty() &&
          !names_equal(bare(c.origin_table), bare(table)))
        problems.push_back("field " + field.name + " comes from " + c.origin_table + ", not " +
                           table);
  }
  return problems;
}

std::vector<QueryProblem> check_queries(db::Connection& connection,
                                        const ServiceRegistry& registry) {
  std::vector<QueryProblem> problems;
  for (const auto& server_class : registry.classes()) {
    // Classes without a catalogue are skipped; each message is tagged with its module and
    // statement names.
    if (!server_class.queries) continue;
    for (const auto& def : server_class.queries->definitions())
      for (auto& message : check_query(connection, def))
        problems.push_back({server_class.name, def.name, std::move(message)});
  }
  return problems;
}

}  // namespace frame
