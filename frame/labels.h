// Label operations of the service modules: a template of
// "zenda_ven.layout_exp" read by number, its data query bound the way the
// operation binds it, the merge of the rows in the operation's scope, and the
// label text handed back ("tResultZPL", a string) or printed on a queue of
// the server. Every module that produces labels goes through here; the merge
// rules themselves are in frame/label_merge.h.
//
// A typical operation (the slaughter badge label):
//   auto layout = frame::read_label_template(db, id_layout, frame::TemplateColumns::Body);
//   if (!layout) throw frame::Error("Layout ... não encontrado");
//   frame::LabelQuery data(layout->sql);
//   data.bind("id_registro_abate", db::Value(id_registro_abate));
//   result.add("tResultZPL", frame::label_result_table(frame::merge_template(
//       db, *layout, data, frame::LabelRows::EachRow, regional)));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"

namespace db {
class Connection;
}

namespace frame {

class Table;
struct Row;
struct RegionalSettings;
struct ServerSettings;

// --- Template ---------------------------------------------------------------

// Which columns of the template row an operation reads. Only rows with
// NOVO_LAYOUT = 1 are ever read.
enum class TemplateColumns {
  Body,              // SQL, LAYOUT_ETIQUETA
  FirstBodyPresent,  // SQL and the first of LAYOUT_ETIQUETA, _300DPI, _600DPI present
  BodyAndStatus,     // SQL, LAYOUT_ETIQUETA, ATIVO, NOVO_LAYOUT
};

struct LabelTemplate {
  std::int64_t number = 0;
  std::string sql;
  std::string body;
  // Read with BodyAndStatus only (otherwise false): ATIVO = 1, NOVO_LAYOUT = 1.
  bool active = false;
  bool current_format = false;
};

// A template number a terminal sends as text: a whole number, blanks around
// it allowed; anything else is no template number.
std::optional<std::int64_t> label_template_number(std::string_view text);

// The template with that number, or none. A text that is not a template
// number finds none: the operation reports its own "not found" message. The
// operation also makes its own activity checks.
std::optional<LabelTemplate> read_label_template(db::Connection& connection, std::int64_t number,
                                                 TemplateColumns columns);
std::optional<LabelTemplate> read_label_template(db::Connection& connection,
                                                 std::string_view number, TemplateColumns columns);

// --- Data query -------------------------------------------------------------

// The template's statement as one call runs it, and the values of its
// ":parameters". Parameter names compare ignoring letter case.
class LabelQuery {
 public:
  // marker: a text replaced by one blank wherever it occurs in the statement,
  // in any letter case ("[[in_pedidos]]"); empty for none.
  explicit LabelQuery(std::string sql, std::string_view marker = {});

  // The statement's parameters in order of first appearance.
  const std::vector<std::string>& parameters() const { return names_; }
  bool has_parameter(std::string_view name) const;

  // The value of a parameter the statement must declare; fails with
  // "Parameter '<name>' not found" when it does not.
  void bind(std::string_view name, db::Value value);
  // The value of a parameter, when the statement declares it; true if so.
  bool bind_if_present(std::string_view name, db::Value value);
  // The value of the statement's first parameter; fails when it has none.
  void bind_first(db::Value value);
  // Every parameter not bound yet is declared as text without a value (null).
  void declare_all_as_text();
  // Each parameter named like a column of the row takes that column's value.
  void bind_from_row(const Table& table, const Row& row);

  // Runs the statement; a parameter left without value fails naming it.
  Table open(db::Connection& connection) const;

 private:
  std::string sql_;
  std::vector<std::string> names_;
  std::vector<std::optional<db::Value>> values_;  // by position in names_
};

// --- Merge ------------------------------------------------------------------

// Which rows of the data query become labels.
enum class LabelRows {
  EachRow,           // one label per row, in the query's order
  FirstRow,          // one label from the first row; without rows the
                     // placeholders of the query's columns are emptied
  FirstRowRepeated,  // the first row merged once, one copy per row
};

enum class LineBreaks {
  AsWritten,
  CrLf,  // a lone LF becomes CR LF; a CR LF already there stays one
};

// Runs the data query once and merges the template's body with its rows.
std::vector<std::string> merge_template(db::Connection& connection, const LabelTemplate& layout,
                                        const LabelQuery& data, LabelRows rows,
                                        const RegionalSettings& regional,
                                        LineBreaks breaks = LineBreaks::AsWritten);

// One label per key, in the keys' order: the data query runs again for each
// key (its first parameter = the key) and its first row is merged.
std::vector<std::string> merge_template_per_key(db::Connection& connection,
                                                const LabelTemplate& layout, LabelQuery data,
                                                const std::vector<db::Value>& keys,
                                                const RegionalSettings& regional,
                                                LineBreaks breaks = LineBreaks::AsWritten);

// --- Output -----------------------------------------------------------------

// The result table "tResultZPL": one text column TEXTO_ZPL, one row per
// label, a new table each call. Labels travel whole in UTF-8; the declared
// size is the larger of 4000 and the longest label, so readers that check
// it accept the text.
Table label_result_table(std::vector<std::string> labels);

// The label as a plain string: the first label, or "" without any.
std::string label_text(const std::vector<std::string>& labels);

// How a print failure is reported: by its step ("Problemas ao abrir a porta
// da impressora !", "... ao enviar dados ...", "... ao fechar a conexão ..."),
// or every step as the first.
enum class PrintFailures { ByStep, AllAsOpen };

// Prints one label on the server's queue named exactly printer_name (an
// unknown name prints on the default queue), in the label encoding of the
// settings. Throws frame::Error with the operator's message.
void print_label(const ServerSettings& settings, std::string_view printer_name,
                 std::string_view text, PrintFailures failures = PrintFailures::ByStep);

}  // namespace frame
