// Writes the changes of one change set through the query they came from: one
// INSERT, UPDATE or DELETE per changed row, in the order the terminal made the
// changes. Which columns are written and how a row is located come from the
// server's own query definition, never from the flags a terminal sends.
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "frame/query.h"
#include "frame/table.h"

namespace frame {

// Error class names of row failures, as the terminals see them at the start of
// each line of the error list.
inline constexpr const char* kDatabaseErrorClass = "EOCINativeException";
inline constexpr const char* kRowCountErrorClass = "EFDException";
inline constexpr const char* kConversionErrorClass = "EConvertError";

struct RowFailure {
  std::string error_class;
  std::string message;
  std::string line() const { return error_class + " " + message; }
};

class ChangeApplier {
 public:
  // Reads the update table's columns and key from the database when the
  // definition declares no flags.
  ChangeApplier(db::Connection& connection, const QueryDef& def);

  // Checks a change set before anything is written: its columns must be
  // fields of the query, and changed or deleted rows must carry the original
  // values that locate them. Throws frame::Error.
  void validate(const Table& changes) const;

  // Runs one statement per changed row of a change set that passed
  // validate(). Every row is attempted unless stop_at_first; the failures come
  // back in row order.
  std::vector<RowFailure> apply(const Table& changes, bool stop_at_first = false) const;

 private:
  struct Column {
    std::string name;  // field of the change set
    db::DataType type;
    std::string origin;  // column of the update table; empty: the same as name
    const std::string& column() const { return origin.empty() ? name : origin; }
  };
  struct Located {
    int field;  // index in the change set
    Column column;
  };
  std::vector<Located> resolve(const Table& changes, const std::vector<Column>& wanted) const;
  RowFailure failure_of(const std::exception& e) const;

  db::Connection& connection_;
  const QueryDef& def_;
  std::string table_;
  std::vector<Column> writable_;
  std::vector<Column> key_;
};

// A query's cached rows applied on their own, outside ApplyChanges (a module
// that appends a row and stores it at once). The apply stops at the first row
// that fails and raises that row's message, so the caller's transaction can
// be rolled back with the database's own words.
void apply_cached_updates(db::Connection& connection, const QueryDef& def, const Table& rows);

}  // namespace frame
