// Writes the table storage document straight to text, for the answers of
// every read (a badge read answers many times a minute per terminal):
// building a JSON tree first cost more than the query. The text is the one
// the tree would dump; any table it is unsure of (text that is not UTF-8, a
// value that does not fit its column) is left to the tree, which replaces or
// words the fault.
#include <nlohmann/json.hpp>

#include <charconv>

#include "frame/error.h"
#include "frame/table_codec_detail.h"
#include "frame/utf8.h"

namespace frame {

namespace {

using ojson = nlohmann::ordered_json;
using namespace codec_detail;

struct NotWritable {};

class DocumentWriter {
 public:
  explicit DocumentWriter(std::string& out) : out_(out) {}

  void raw(std::string_view text) { out_ += text; }

  // A JSON string as the tree dumps it: UTF-8 kept, control characters escaped.
  void text(std::string_view s) {
    out_ += '"';
    std::size_t plain = 0;  // start of the run not yet copied
    for (std::size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x80) {
        const std::size_t n = utf8_sequence_length(s, i);
        if (n == 0) throw NotWritable{};
        i += n;
        continue;
      }
      if (c >= 0x20 && c != '"' && c != '\\') {
        ++i;
        continue;
      }
      out_.append(s, plain, i - plain);
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          out_ += "\\u00";
          out_ += kHex[c >> 4];
          out_ += kHex[c & 0xF];
        }
      }
      plain = ++i;
    }
    out_.append(s, plain, s.size() - plain);
    out_ += '"';
  }

  template <class Integer>
  void number(Integer n) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    out_.append(buffer, end);
  }

  void boolean(bool b) { out_ += b ? "true" : "false"; }

  void key(std::string_view name) {
    text(name);
    out_ += ':';
  }

 private:
  std::string& out_;
};

void write_column(DocumentWriter& w, const Field& f) {
  w.raw(R"({"class":"Column","Name":)");
  w.text(f.name);
  w.raw(R"(,"DataType":")");
  w.raw(written_type_name(f.type));
  w.raw("\"");
  if (f.type == db::DataType::Decimal) {
    w.raw(R"(,"Precision":)");
    w.number(f.size);
    w.raw(R"(,"Scale":)");
    w.number(f.scale);
  } else if (f.type == db::DataType::Text || f.type == db::DataType::Unknown) {
    w.raw(R"(,"Size":)");
    w.number(f.size);
  }
  w.raw(R"(,"AllowNull":)");
  w.boolean(f.allow_null);
  w.raw(R"(,"Base":)");
  w.boolean(f.base);
  w.raw(R"(,"OInUpdate":)");
  w.boolean(f.in_update);
  w.raw(R"(,"OInWhere":)");
  w.boolean(f.in_where);
  w.raw(R"(,"OInKey":)");
  w.boolean(f.in_key);
  if (!f.origin.empty()) {
    w.raw(R"(,"OriginColName":)");
    w.text(f.origin);
  }
  w.raw("}");
}

// One value as value_to_json gives it. Values already of their column's type
// (nearly all: a result table is converted to its columns' types) are written
// without an intermediate JSON value.
void write_value(DocumentWriter& w, const db::Value& value, db::DataType type) {
  if (type == db::DataType::Integer && value.is_integer()) return w.number(value.integer());
  if ((type == db::DataType::Text || type == db::DataType::Unknown) && value.is_text())
    return w.text(value.text());
  if (type == db::DataType::DateTime && value.is_datetime())
    return w.text(format_datetime(value.datetime()));
  const ojson v = value_to_json(value, type, Place{});
  if (v.is_string())
    w.text(v.get_ref<const std::string&>());
  else if (v.is_number_integer())
    w.number(v.get<std::int64_t>());
  else
    throw NotWritable{};
}

void write_values(DocumentWriter& w, const Table& table, const std::vector<db::Value>& values,
                  const char* member) {
  if (values.size() != table.fields.size()) throw NotWritable{};
  w.raw(",\"");
  w.raw(member);
  w.raw("\":{");
  bool first = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].is_null()) continue;  // a null is an absent member
    if (!first) w.raw(",");
    first = false;
    w.key(table.fields[i].name);
    write_value(w, values[i], table.fields[i].type);
  }
  w.raw("}");
}

// Everything before the first row: it depends on the table's name, source
// and columns only.
void write_head(const Table& table, std::string& out) {
  out.clear();
  out.reserve(256 + table.fields.size() * 160);
  DocumentWriter w(out);
  w.raw(
      R"({"FDBS":{"Version":15,"Manager":{"UpdatesRegistry":true,"TableList":[{"class":"Table","Name":)");
  w.text(table.name);
  w.raw(R"(,"SourceName":)");
  w.text(table.source_name);
  w.raw(R"(,"TabID":0,"ColumnList":[)");
  for (std::size_t c = 0; c < table.fields.size(); ++c) {
    if (c) w.raw(",");
    write_column(w, table.fields[c]);
  }
  w.raw(R"(],"ConstraintList":[],"ViewList":[],"RowList":[)");
}

// The rows, the change journal and the closing brackets, appended to `out`.
void write_rows(const Table& table, std::string& out) {
  out.reserve(out.size() + 64 + table.rows.size() * table.fields.size() * 24);
  DocumentWriter w(out);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const Row& row = table.rows[r];
    w.raw(r ? R"(,{"RowID":)" : R"({"RowID":)");
    w.number(r);
    if (row.state != RowState::Unchanged) {
      w.raw(R"(,"RowState":")");
      w.raw(state_name(row.state));
      w.raw("\"");
    }
    switch (row.state) {
      case RowState::Unchanged:
        write_values(w, table, row.current, "Original");
        break;
      case RowState::Inserted:
        write_values(w, table, row.current, "Current");
        break;
      case RowState::Modified:
        write_values(w, table, row.original, "Original");
        write_values(w, table, row.current, "Current");
        break;
      case RowState::Deleted:
        write_values(w, table, row.original, "Original");
        break;
    }
    w.raw("}");
  }
  w.raw(R"(]}],"RelationList":[],"UpdatesJournal":{"Changes":[)");
  // The journal in change order, then changed rows the log left out; a log
  // entry that is not a changed row is the tree's to report.
  std::vector<bool> journaled(table.rows.size(), false);
  bool first = true;
  const auto journal = [&](std::size_t r) {
    if (r >= table.rows.size() || table.rows[r].state == RowState::Unchanged || journaled[r])
      throw NotWritable{};
    journaled[r] = true;
    w.raw(first ? R"({"TabID":0,"RowID":)" : R"(,{"TabID":0,"RowID":)");
    first = false;
    w.number(r);
    w.raw("}");
  };
  for (std::size_t r : table.changes) journal(r);
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    if (table.rows[r].state != RowState::Unchanged && !journaled[r]) journal(r);
  w.raw("]}}}}");
}

}  // namespace

bool table_document_head(const Table& table, std::string& out) {
  try {
    write_head(table, out);
    return true;
  } catch (const NotWritable&) {
    return false;
  }
}

bool table_document_rows(const Table& table, std::string& out) {
  try {
    write_rows(table, out);
    return true;
  } catch (const NotWritable&) {
  } catch (const Error&) {
  }
  return false;
}

void table_document_text(const Table& table, std::string& out) {
  try {
    write_head(table, out);
    write_rows(table, out);
    return;
  } catch (const NotWritable&) {
  } catch (const Error&) {
  }
  // Text read from the database that is not valid UTF-8 is written with
  // replacement characters rather than failing the whole answer.
  out = table_to_json(table).dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string table_document_text(const Table& table) {
  std::string out;
  table_document_text(table, out);
  return out;
}

}  // namespace frame
