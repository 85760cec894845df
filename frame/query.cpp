// Queries of the service modules.
#include "frame/query.h"

#include <cctype>

#include "frame/error.h"
#include "frame/module_connection.h"
#include "frame/regional.h"
#include "frame/service.h"

namespace frame {

// A definition counts as writing when any field is a key, where or update field; an empty field
// list has none, so check_query treats such a statement as read-only unless an update table is
// declared.
bool QueryDef::has_flags() const {
  for (const auto& f : fields)
    if (f.in_key || f.in_where || f.in_update) return true;
  return false;
}

// A declared update_table wins over the statement; otherwise the SQL is scanned once, left to
// right, jumping over literal and comment text so that a FROM inside them is never matched.
std::string QueryDef::target_table() const {
  if (!update_table.empty()) return update_table;
  // The first name after a FROM at parenthesis depth 0, outside literals,
  // quoted names and comments.
  const auto word_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' ||
           c == '#';
  };
  int depth = 0;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    // Single-quoted literals and double-quoted names are skipped to the next quote of the same
    // kind; an unclosed one ends the scan with no table found.
    if (c == '\'' || c == '"') {
      const std::size_t close = sql.find(c, i + 1);
      i = close == std::string::npos ? sql.size() : close + 1;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const std::size_t eol = sql.find('\n', i);
      i = eol == std::string::npos ? sql.size() : eol + 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const std::size_t close = sql.find("*/", i + 2);
      i = close == std::string::npos ? sql.size() : close + 2;
    } else if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      ++i;
    } else if (word_char(c)) {
      std::size_t j = i;
      while (j < sql.size() && word_char(sql[j])) ++j;
      // The first top-level FROM decides and later ones are never looked at; whitespace is skipped
      // and the word characters that follow, dots included, give the name: "from zenda_pec.raca r"
      // yields zenda_pec.raca.
      if (depth == 0 && names_equal(std::string_view(sql).substr(i, j - i), "FROM")) {
        std::size_t k = j;
        while (k < sql.size() && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
        std::size_t e = k;
        while (e < sql.size() && word_char(sql[e])) ++e;
        // "FROM (subquery)" names no table to write.
        return sql.substr(k, e - k);
      }
      i = j;
    } else {
      ++i;
    }
  }
  // No top-level FROM gives the empty string, which check_query reports as a missing update table.
  return {};
}

Query::Query(const QueryDef& def, ModuleConnection& connection)
    : def_(def), connection_(connection) {}

// Only per-call state is reset; def_ and connection_ stay bound for the query's whole life.
void Query::close() {
  params_.clear();
  macros_.clear();
  conditions_.clear();
  table_ = Table{};
  active_ = false;
}

void Query::set_param(std::string_view name, db::Value value) {
  params_.insert_or_assign(std::string(name), std::move(value));
}

void Query::set_param_text(std::string_view name, std::string_view text, db::DataType type,
                           const RegionalSettings& regional) {
  // Empty text gives a null parameter whatever the type, before any parsing.
  if (text.empty()) return set_param(name, db::Value());
  switch (type) {
    case db::DataType::Integer:
    case db::DataType::Decimal: {
      // The text is read with the regional separators; for Integer, "3" becomes 3.0, which
      // survives the round trip through int64 and is stored as integer 3, while "2,5" with decimal
      // ',' is 2.5 and stays a double even for an Integer parameter.
      auto number = parse_number(text, regional);
      if (!number)
        throw Error("'" + std::string(text) + "' is not a valid floating point value",
                    ErrorKind::BadArgument);
      if (type == db::DataType::Integer &&
          *number == static_cast<double>(static_cast<std::int64_t>(*number)))
        return set_param(name, db::Value(static_cast<std::int64_t>(*number)));
      return set_param(name, db::Value(*number));
    }
    case db::DataType::DateTime:
      // Only the short date format is accepted here, so text with a time part throws BadArgument
      // from date_argument.
      return set_param(name, db::Value(date_argument(text, regional)));
    default:
      // Any other type passes the text through unchanged.
      return set_param(name, db::Value(std::string(text)));
  }
}

void Query::set_macro(std::string_view name, std::string text) {
  macros_.insert_or_assign(std::string(name), std::move(text));
}

void Query::add_condition(std::string_view line) {
  conditions_.emplace_back(line);
}

// Each condition goes on its own line after the definition's SQL, in the order added; "select ...
// where 1 = 1" with "and ID = :id" runs as those two lines, so a condition must continue the
// statement's last clause.
std::string Query::statement() const {
  std::string sql = def_.sql;
  for (const auto& line : conditions_) {
    sql += "\n";
    sql += line;
  }
  return sql;
}

// The old table and active flag are replaced only after the connection's query returns, so a query
// that throws leaves the previous rows in place.
void Query::open() {
  const db::ResultSet result = connection_.get().query(statement(), params_, macros_);
  table_ = to_table(def_, result);
  active_ = true;
}

db::Value Query::value(std::string_view field) const {
  const int i = table_.field_index(field);
  // An unknown field (negative index) or an empty result gives null instead of throwing.
  if (i < 0 || table_.rows.empty()) return db::Value();
  return table_.rows.front().current[static_cast<std::size_t>(i)];
}

Table Query::rows_for_encoding() {
  // An open query hands out a copy and keeps its rows; a closed one is opened, its rows moved out
  // and the state set back to closed, while parameters, macros and conditions are kept.
  if (active_) return table_;
  open();
  Table rows = std::move(table_);
  table_ = Table{};
  active_ = false;
  return rows;
}

void ResultList::add(Query& query) {
  add(query.name(), query);
}

void ResultList::add(std::string name, Query& query) {
  // The closure holds a reference, so query must outlive every call of it; rows are read only when
  // the closure runs, not when it is added.
  add(std::move(name), [&query] { return query.rows_for_encoding(); });
}

ResultList ResultList::of(Query& query) {
  ResultList result;
  result.add(query);
  return result;
}

Table to_table(const QueryDef& def, const db::ResultSet& result) {
  Table table;
  table.name = def.name;
  table.source_name = def.name;
  // Each result column, placed by name on the definition's field when there is one.
  std::vector<int> column_of_field;
  // With no declared fields every result column becomes a field in result order, an Unknown type
  // becoming Text, and field i reads column i.
  if (def.fields.empty()) {
    for (const auto& c : result.columns) {
      Field f;
      f.name = c.name;
      f.type = c.type == db::DataType::Unknown ? db::DataType::Text : c.type;
      f.size = c.size;
      f.scale = c.scale;
      table.fields.push_back(std::move(f));
    }
    for (std::size_t i = 0; i < result.columns.size(); ++i)
      column_of_field.push_back(static_cast<int>(i));
  } else {
    for (const auto& d : def.fields) {
      Field f;
      f.name = d.name;
      f.type = d.type;
      f.size = d.size;
      f.scale = d.scale;
      f.in_key = d.in_key;
      f.in_where = d.in_where;
      f.in_update = d.in_update;
      f.base = d.base;
      table.fields.push_back(std::move(f));
      // The last column of that name, as the statement's own order has it.
      int found = -1;
      // Searching from the end picks the last column of that name: columns ID, NOME, ID map field
      // ID to index 2.
      for (std::size_t i = result.columns.size(); i-- > 0;)
        if (names_equal(result.columns[i].name, d.name)) {
          found = static_cast<int>(i);
          break;
        }
      // A declared field the result lacks is an Internal error, thrown before any row is built.
      if (found < 0)
        throw Error("Field '" + d.name + "' not found in the result of " + def.name,
                    ErrorKind::Internal);
      column_of_field.push_back(found);
    }
  }
  table.rows.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    std::vector<db::Value> values;
    values.reserve(table.fields.size());
    // Each value is converted to its field's declared type, so the table's types follow the
    // definition rather than the driver.
    for (std::size_t f = 0; f < table.fields.size(); ++f)
      values.push_back(
          row[static_cast<std::size_t>(column_of_field[f])].converted_to(table.fields[f].type));
    table.add_row(std::move(values));
  }
  return table;
}

}  // namespace frame
