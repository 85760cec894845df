// Queries: a module declares each statement once (name, Oracle SQL with
// :params and &macros, typed fields with provider flags, update table) in its
// catalogue (frame/query_catalogue.h), and asks ServiceModule::query for its
// instance's working copy. Parameters, macros and condition lines belong to
// one call: the frame brings every working copy back to its definition before
// each call, so nothing of one call leaks into the next.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "frame/table.h"

namespace frame {

class ModuleConnection;
struct RegionalSettings;

struct FieldDef {
  std::string name;  // upper-case column name as the statement yields it
  db::DataType type = db::DataType::Text;
  int size = 0;
  int scale = 0;
  bool in_key = false;     // identifies the row
  bool in_where = false;   // locates the row when updating
  bool in_update = false;  // written by INSERT and UPDATE
  bool base = true;        // false for columns joined from another table
  // Column of the update table it is written to, when it differs from name.
  std::string origin;
};

struct QueryDef {
  std::string name;  // "qPlanoCamara"; the result-table name terminals see
  std::string sql;
  // Empty: the columns come from the statement as the database declares them,
  // and changes take their columns and key from the update table.
  std::vector<FieldDef> fields;
  std::string update_table;  // empty: the first table of the statement's own FROM

  bool has_flags() const;
  // The update table: the declared one, or the first table named by the
  // top-level FROM (never one of a subquery's).
  std::string target_table() const;
};

class Query {
 public:
  Query(const QueryDef& def, ModuleConnection& connection);

  const QueryDef& def() const { return def_; }
  const std::string& name() const { return def_.name; }

  // Back to the definition: no rows, no parameters, macros or conditions.
  // The frame does this before every call; a body needs it only to run the
  // same statement twice with different conditions in one call.
  void close();
  bool active() const { return active_; }

  void set_param(std::string_view name, db::Value value);
  // A number or date that arrives as text, read with the regional settings.
  void set_param_text(std::string_view name, std::string_view text, db::DataType type,
                      const RegionalSettings& regional);
  void set_macro(std::string_view name, std::string text);
  // Appends a condition line to the statement for this call only.
  void add_condition(std::string_view line);

  // Runs the statement; the rows stay until close().
  void open();
  const Table& table() const { return table_; }
  Table& table() { return table_; }
  bool empty() const { return table_.rows.empty(); }
  // The value of a column of the first row (null when there are no rows).
  db::Value value(std::string_view field) const;

  // The rows for the encoder: an open query gives its rows and stays open; a
  // closed one is opened, read and closed again.
  Table rows_for_encoding();

  // The statement text as this call runs it.
  std::string statement() const;

 private:
  const QueryDef& def_;
  ModuleConnection& connection_;
  db::Params params_;
  db::Macros macros_;
  std::vector<std::string> conditions_;
  Table table_;
  bool active_ = false;
};

// Converts a database result into a table typed by the definition's fields
// (or by the declared columns when the definition has none).
Table to_table(const QueryDef& def, const db::ResultSet& result);

}  // namespace frame
