// Statement generation for change sets.
#include "frame/change_applier.h"

#include "db/error.h"
#include "frame/error.h"

namespace frame {

namespace {

std::string affected_message(const char* command, const char* verb, std::int64_t count) {
  return std::string(command) + " command " + verb + " [" + std::to_string(count) +
         "] instead of [1] record. Possible reasons: update table does not have PK or row "
         "identifier, record has been changed/deleted by another user";
}

// The change log's order; a change set sent without a log is taken in row order.
std::vector<std::size_t> change_order(const Table& changes) {
  // A non-empty change log is taken as it stands, so any row it lists reaches the caller whatever
  // that row's state.
  if (!changes.changes.empty()) return changes.changes;
  std::vector<std::size_t> order;
  for (std::size_t r = 0; r < changes.rows.size(); ++r)
    if (changes.rows[r].state != RowState::Unchanged) order.push_back(r);
  return order;
}

}  // namespace

// Without flags, the columns come from two database calls made at construction.
ChangeApplier::ChangeApplier(db::Connection& connection, const QueryDef& def)
    : connection_(connection), def_(def), table_(def.target_table()) {
  if (table_.empty())
    throw Error("Query " + def.name + " has no update table", ErrorKind::Internal);
  if (def.has_flags()) {
    for (const auto& f : def.fields) {
      // Only fields flagged both for update and as base fields are written.
      if (f.in_update && f.base) writable_.push_back({f.name, f.type, f.origin});
      if (f.in_key) key_.push_back({f.name, f.type, f.origin});
    }
    // With no key field flagged, the where-flagged fields locate the rows instead.
    if (key_.empty())
      for (const auto& f : def.fields)
        if (f.in_where) key_.push_back({f.name, f.type, f.origin});
  } else {
    // No flags declared: the update table's own columns are written and its
    // primary key locates the rows.
    for (const auto& c : connection.table_columns(table_))
      writable_.push_back({c.name, c.type, {}});
    // A key column's type comes from the matching update-table column; a key column not found
    // among them keeps DataType::Unknown.
    for (const auto& k : connection.primary_key(table_)) {
      db::DataType type = db::DataType::Unknown;
      for (const auto& c : writable_)
        if (names_equal(c.name, k)) type = c.type;
      key_.push_back({k, type, {}});
    }
  }
}

std::vector<ChangeApplier::Located> ChangeApplier::resolve(
    const Table& changes, const std::vector<Column>& wanted) const {
  std::vector<Located> located;
  for (const auto& column : wanted) {
    // Wanted columns absent from the change set are dropped silently, so a caller that needs all
    // of them must compare sizes, as validate does.
    const int field = changes.field_index(column.name);
    if (field >= 0) located.push_back({field, column});
  }
  return located;
}

void ChangeApplier::validate(const Table& changes) const {
  // A definition with no fields accepts any column.
  if (!def_.fields.empty()) {
    for (const auto& f : changes.fields) {
      bool known = false;
      for (const auto& d : def_.fields) known = known || names_equal(d.name, f.name);
      if (!known)
        throw Error("Field '" + f.name + "' is not a field of " + def_.name,
                    ErrorKind::BadArgument);
    }
  }
  bool any_change = false;
  for (const auto& row : changes.rows) any_change = any_change || row.state != RowState::Unchanged;
  // A change set with no changed row passes without any key check.
  if (!any_change) return;
  const auto keys = resolve(changes, key_);
  for (std::size_t r : change_order(changes)) {
    const Row& row = changes.rows.at(r);
    if (row.state != RowState::Modified && row.state != RowState::Deleted) continue;
    // Only modified and deleted rows need the key, because only their statements carry a WHERE
    // clause.
    if (key_.empty() || keys.size() != key_.size())
      throw Error("Change set of " + def_.name + " lacks the key columns that locate its rows",
                  ErrorKind::BadArgument);
    if (row.original.size() != changes.fields.size())
      throw Error("Change set of " + def_.name + " has a changed row without its original values",
                  ErrorKind::BadArgument);
  }
}

RowFailure ChangeApplier::failure_of(const std::exception& e) const {
  // Database conversion errors share the conversion class with any non-database exception; every
  // other database error gets the database class.
  if (auto d = dynamic_cast<const db::Error*>(&e)) {
    if (d->kind() == db::Error::Kind::Conversion) return {kConversionErrorClass, d->message()};
    return {kDatabaseErrorClass, d->message()};
  }
  return {kConversionErrorClass, message_of(e)};
}

std::vector<RowFailure> ChangeApplier::apply(const Table& changes, bool stop_at_first) const {
  const auto writable = resolve(changes, writable_);
  const auto keys = resolve(changes, key_);
  std::vector<RowFailure> failures;

  const auto where_clause = [&](const Row& row, db::Params& params) {
    std::string where;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const db::Value& original = row.original[static_cast<std::size_t>(keys[k].field)];
      where += k == 0 ? " WHERE " : " AND ";
      // A NULL original is matched with IS NULL, since "= :K" bound to NULL matches no row in SQL.
      if (original.is_null()) {
        where += keys[k].column.column() + " IS NULL";
      } else {
        const std::string p = "K" + std::to_string(k);
        where += keys[k].column.column() + " = :" + p;
        // Key parameters are named K0, K1 … by key position, apart from the V names of the values.
        params[p] = original.converted_to(keys[k].column.type);
      }
    }
    return where;
  };

  for (std::size_t r : change_order(changes)) {
    const Row& row = changes.rows.at(r);
    try {
      db::Params params;
      std::string sql;
      const char* command = "Update";
      const char* verb = "updated";
      if (row.state == RowState::Inserted) {
        std::string names, values;
        // An insert writes every writable column present in the change set, as V0, V1 … in column
        // order.
        for (std::size_t c = 0; c < writable.size(); ++c) {
          const std::string p = "V" + std::to_string(c);
          names += (c ? ", " : "") + writable[c].column.column();
          values += (c ? ", :" : ":") + p;
          params[p] = row.current.at(static_cast<std::size_t>(writable[c].field))
                          .converted_to(writable[c].column.type);
        }
        sql = "INSERT INTO " + table_ + " (" + names + ") VALUES (" + values + ")";
        command = "Insert";
        verb = "inserted";
      } else if (row.state == RowState::Modified) {
        std::string sets;
        std::size_t n = 0;
        for (const auto& w : writable) {
          const auto f = static_cast<std::size_t>(w.field);
          // Only columns whose value changed are set; n counts just those, so if columns a, b and
          // c are writable and only b and c changed, they become V0 and V1.
          if (row.current.at(f) == row.original.at(f)) continue;
          const std::string p = "V" + std::to_string(n++);
          sets += (sets.empty() ? "" : ", ") + w.column.column() + " = :" + p;
          params[p] = row.current[f].converted_to(w.column.type);
        }
        // No statement runs and no failure is recorded.
        if (sets.empty()) continue;  // nothing written changed
        sql = "UPDATE " + table_ + " SET " + sets + where_clause(row, params);
      } else if (row.state == RowState::Deleted) {
        sql = "DELETE FROM " + table_ + where_clause(row, params);
        command = "Delete";
        verb = "deleted";
      } else {
        // Unchanged rows that the change log names are skipped here.
        continue;
      }
      // Any count other than 1 is a failure; for example, 0 gives "Update command updated [0]
      // instead of [1] record…".
      const std::int64_t affected = connection_.execute(sql, params);
      if (affected != 1)
        failures.push_back({kRowCountErrorClass, affected_message(command, verb, affected)});
    } catch (const std::exception& e) {
      failures.push_back(failure_of(e));
    }
    // The check follows each row, so with stop_at_first the rows after the first failure are never
    // attempted.
    if (stop_at_first && !failures.empty()) break;
  }
  return failures;
}

void apply_cached_updates(db::Connection& connection, const QueryDef& def, const Table& rows) {
  const ChangeApplier applier(connection, def);
  applier.validate(rows);
  // validate runs first, so a malformed set throws BadArgument before any statement runs.
  const auto failures = applier.apply(rows, /*stop_at_first=*/true);
  if (!failures.empty()) throw Error(failures.front().message, ErrorKind::Database);
}

}  // namespace frame
