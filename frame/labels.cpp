// Label operations: template read, data query binding, merge in the
// operation's scope and the text's way out.
#include "frame/labels.h"

#include <algorithm>
#include <charconv>

#include "db/ascii_case.h"
#include "db/connection.h"
#include "db/statement_parameters.h"
#include "frame/error.h"
#include "frame/label_merge.h"
#include "frame/label_printer.h"
#include "frame/query.h"
#include "frame/settings.h"

namespace frame {

namespace {

// The template statements; every module reads the same row with one of them.
constexpr const char* kTemplateBody =
    "select l.sql, l.layout_etiqueta\n"
    "  from zenda_ven.layout_exp l\n"
    " where l.id_layout_exp = :id_layout_exp\n"
    "   and l.novo_layout = 1";
// The nested nvl takes LAYOUT_ETIQUETA when it is not null, else the 300dpi body, else the 600dpi
// one, and aliases the result as layout_etiqueta, so read_label_template finds the body in column
// 1 as with the other statements.
constexpr const char* kTemplateFirstBodyPresent =
    "select l.sql,\n"
    "       nvl(layout_etiqueta ,nvl(layout_etiqueta_300dpi ,layout_etiqueta_600dpi)) "
    "layout_etiqueta\n"
    "  from zenda_ven.layout_exp l\n"
    " where l.id_layout_exp = :id_layout_exp\n"
    "   and l.novo_layout = 1";
// ATIVO and NOVO_LAYOUT come back as columns 2 and 3, read only for BodyAndStatus; because the
// where clause already requires novo_layout = 1, a row found here has NOVO_LAYOUT equal to 1.
constexpr const char* kTemplateBodyAndStatus =
    "select l.sql, l.layout_etiqueta, l.ativo, l.novo_layout\n"
    "  from zenda_ven.layout_exp l\n"
    " where l.id_layout_exp = :id_layout_exp\n"
    "   and l.novo_layout = 1";

// Null becomes empty text and a blob gives its raw bytes, so a body stored as a large object
// reaches the merge unchanged; every other type goes through as_text.
std::string text_of(const db::Value& value) {
  if (value.is_null()) return {};
  if (value.is_blob()) return value.blob().bytes;
  return value.as_text();
}

// A value counts only when it converts to the integer 1; null, or a value whose conversion throws
// db::Error, yields false instead of failing the template read.
bool is_one(const db::Value& value) {
  try {
    return !value.is_null() && value.as_integer() == 1;
  } catch (const db::Error&) {
    return false;
  }
}

// Every occurrence of marker, in any letter case, replaced by one blank.
std::string without_marker(std::string sql, std::string_view marker) {
  // An empty marker would match at every position without advancing, so the statement comes back
  // unchanged.
  if (marker.empty()) return sql;
  std::string out;
  out.reserve(sql.size());
  std::size_t i = 0;
  // Matches are taken left to right, and i then skips the whole marker, so overlapping occurrences
  // are not replaced twice. For example, marker "[[x]]" turns "a[[X]]b" into "a b"; the blank
  // keeps the text on either side from joining into one token.
  while (i < sql.size()) {
    if (sql.size() - i >= marker.size() &&
        db::iequals(std::string_view(sql).substr(i, marker.size()), marker)) {
      out.push_back(' ');
      i += marker.size();
    } else {
      out.push_back(sql[i++]);
    }
  }
  return out;
}

// Built once on first use; it gives to_table the name "tQueryZPL" for the data query's table,
// while open passes its own statement to the connection.
const QueryDef& data_query() {
  static const QueryDef def{.name = "tQueryZPL", .sql = {}};
  return def;
}

}  // namespace

// --- Template ---------------------------------------------------------------

std::optional<std::int64_t> label_template_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Only blanks and tabs are trimmed, and one leading plus is dropped. from_chars must then
  // consume everything, so " 12 " gives 12 and "-5" gives -5, while "1 2", "12a", "" and numbers
  // beyond the int64 range give nullopt.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::optional<LabelTemplate> read_label_template(db::Connection& connection, std::int64_t number,
                                                 TemplateColumns columns) {
  const char* sql = columns == TemplateColumns::Body               ? kTemplateBody
                    : columns == TemplateColumns::FirstBodyPresent ? kTemplateFirstBodyPresent
                                                                   : kTemplateBodyAndStatus;
  const db::ResultSet rs = connection.query(sql, {{"id_layout_exp", db::Value(number)}});
  // No row means no such number or NOVO_LAYOUT not equal to 1; the caller reports "not found".
  // When several rows match, only the first is used.
  if (rs.rows.empty()) return std::nullopt;
  const std::vector<db::Value>& row = rs.rows.front();
  LabelTemplate layout;
  layout.number = number;
  layout.sql = text_of(row.at(0));
  layout.body = text_of(row.at(1));
  // For the other column sets, active and current_format keep their default false.
  if (columns == TemplateColumns::BodyAndStatus) {
    layout.active = is_one(row.at(2));
    layout.current_format = is_one(row.at(3));
  }
  return layout;
}

std::optional<LabelTemplate> read_label_template(db::Connection& connection,
                                                 std::string_view number, TemplateColumns columns) {
  // A text that is not a whole number never reaches the database.
  const auto n = label_template_number(number);
  if (!n) return std::nullopt;
  return read_label_template(connection, *n, columns);
}

// --- Data query -------------------------------------------------------------

LabelQuery::LabelQuery(std::string sql, std::string_view marker)
    : sql_(without_marker(std::move(sql), marker)),
      names_(db::statement_parameters(sql_)),
      values_(names_.size()) {}

bool LabelQuery::has_parameter(std::string_view name) const {
  return std::any_of(names_.begin(), names_.end(),
                     [&](const std::string& n) { return db::iequals(n, name); });
}

// Only the first name equal ignoring case takes the value. On false, every binding stays as it
// was.
bool LabelQuery::bind_if_present(std::string_view name, db::Value value) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (db::iequals(names_[i], name)) {
      values_[i] = std::move(value);
      return true;
    }
  }
  return false;
}

void LabelQuery::bind(std::string_view name, db::Value value) {
  if (!bind_if_present(name, std::move(value)))
    throw Error("Parameter '" + std::string(name) + "' not found", ErrorKind::BadArgument);
}

// Each call overwrites the first parameter's value; merge_template_per_key relies on this to rerun
// one query per key.
void LabelQuery::bind_first(db::Value value) {
  if (names_.empty())
    throw Error("A consulta do layout da etiqueta não tem parâmetros", ErrorKind::BadArgument);
  values_.front() = std::move(value);
}

// Parameters already bound keep their values. Unbound ones get a default db::Value, so open no
// longer rejects them.
void LabelQuery::declare_all_as_text() {
  for (auto& value : values_)
    if (!value) value = db::Value();
}

void LabelQuery::bind_from_row(const Table& table, const Row& row) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // A parameter with no matching column (a negative index), or whose index lies past the row's
    // values, keeps its current binding, bound or not.
    const int column = table.field_index(names_[i]);
    if (column >= 0 && static_cast<std::size_t>(column) < row.current.size())
      values_[i] = row.current[static_cast<std::size_t>(column)];
  }
}

Table LabelQuery::open(db::Connection& connection) const {
  db::Params params;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // The loop checks parameters in order, so the error names the first unbound one.
    if (!values_[i])
      throw Error("Parameter '" + names_[i] + "' has no value", ErrorKind::BadArgument);
    params.emplace(names_[i], *values_[i]);
  }
  return to_table(data_query(), connection.query(sql_, params));
}

// --- Merge ------------------------------------------------------------------

std::vector<std::string> merge_template(db::Connection& connection, const LabelTemplate& layout,
                                        const LabelQuery& data, LabelRows rows,
                                        const RegionalSettings& regional, LineBreaks breaks) {
  // The query runs once, and rows decides which of its rows become labels.
  return merge_labels(layout.body, data.open(connection), rows, regional, breaks);
}

std::vector<std::string> merge_template_per_key(db::Connection& connection,
                                                const LabelTemplate& layout, LabelQuery data,
                                                const std::vector<db::Value>& keys,
                                                const RegionalSettings& regional,
                                                LineBreaks breaks) {
  std::vector<std::string> labels;
  labels.reserve(keys.size());
  for (const db::Value& key : keys) {
    // data is a copy, so the caller's query keeps its own binding of the first parameter.
    data.bind_first(key);
    std::vector<std::string> one =
        merge_labels(layout.body, data.open(connection), LabelRows::FirstRow, regional, breaks);
    // FirstRow gives one label even when the query returns no rows (its placeholders are emptied),
    // so front() exists and each key adds exactly one entry.
    labels.push_back(std::move(one.front()));
  }
  return labels;
}

// --- Output -----------------------------------------------------------------

Table label_result_table(std::vector<std::string> labels) {
  Table table;
  table.name = "tResultZPL";
  Field field;
  field.name = "TEXTO_ZPL";
  field.type = db::DataType::Text;
  field.base = false;
  // Bytes, not characters: a UTF-8 label never has more characters than
  // bytes, so the size holds whether a reader counts one or the other.
  std::size_t longest = 4000;
  // Labels of 18 and 5000 bytes give a size of 5000; with none over 4000 the size is 4000. The cap
  // matches the limit past which merge_label throws.
  for (const std::string& label : labels) longest = std::max(longest, label.size());
  field.size = static_cast<int>(std::min<std::size_t>(longest, kMaxLabelBytes));
  table.fields.push_back(std::move(field));
  table.rows.reserve(labels.size());
  // The labels are moved into the rows; taking the vector by value lets a caller move its labels
  // in without copying.
  for (std::string& label : labels) table.add_row({db::Value(std::move(label))});
  return table;
}

std::string label_text(const std::vector<std::string>& labels) {
  // Labels after the first are dropped.
  return labels.empty() ? std::string() : labels.front();
}

void print_label(const ServerSettings& settings, std::string_view printer_name,
                 std::string_view text, PrintFailures failures) {
  // A new printer is built from the settings on each call, and its print opens its own connection.
  const LabelPrinter printer(settings.cups_server, settings.label_encoding);
  try {
    printer.print(printer_name, text);
  } catch (const Error&) {
    // ByStep rethrows the original step message, and AllAsOpen turns any frame::Error into the
    // open message. Exceptions of other types pass through unchanged.
    if (failures == PrintFailures::ByStep) throw;
    throw Error(LabelPrinter::kOpenFailed);
  }
}

}  // namespace frame
