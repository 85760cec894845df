// TAbate: the slaughter labels, the carcass badge and the traceability label
// of a carcass or one of its halves, merged from their templates for the
// terminal to print on its own printer.
#include <algorithm>
#include <string_view>
#include <vector>

#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/labels.h"
#include "frame/utf8.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

// A barcode's characters (UTF-8 sequences; a stray byte counts as one).
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = std::max<std::size_t>(1, frame::utf8_sequence_length(text, i));
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

db::Value text_value(const std::string& text) {
  return text.empty() ? db::Value() : db::Value(text);
}

frame::ResultList label_result(std::vector<std::string> labels) {
  frame::ResultList result;
  result.add("tResultZPL", frame::label_result_table(std::move(labels)));
  return result;
}

}  // namespace

frame::ResultList TAbate::GetZPL_Cracha(const std::string& id_registro_abate,
                                        const std::string& id_layout_zpl) {
  db::Connection& db = connection_.get();
  // The badge template merges whether or not it is marked active.
  const auto layout = frame::read_label_template(db, id_layout_zpl, frame::TemplateColumns::Body);
  if (!layout)
    throw frame::Error("Layout da etiqueta crachá (ID =" + id_layout_zpl + ") não encontrado",
                       frame::ErrorKind::NotFound);
  frame::LabelQuery data(layout->sql);
  data.bind("id_registro_abate", text_value(id_registro_abate));
  return label_result(frame::merge_template(db, *layout, data, frame::LabelRows::EachRow,
                                            context_.settings.regional));
}

std::string TAbate::half_of_badge(double empresa_id, const std::string& cod_bar) {
  frame::Query& parametros = query(abate::qParamClassificacao);
  parametros.set_param("codigo_empresa", frame::identifier_value(empresa_id));
  parametros.open();
  // A company without a classification template has no row: its method
  // reads as empty, and the badge's length tells the half.
  const db::Value method = parametros.value("METODO_IDENTIFICA_ANIMAL_ABATE");
  if (!method.is_null() && method.as_text() == "C") return "AB";
  const std::vector<std::string_view> chars = characters(cod_bar);
  if (chars.size() == 12) return "AB";
  if (chars.size() == 13) return std::string(chars[12]);
  throw frame::Error("CodBar do crachá deve ter tamanho de 12 ou 13",
                     frame::ErrorKind::BadArgument);
}

frame::ResultList TAbate::GetZPL_EtiquetaRastreabilidade(double empresa_id,
                                                         const std::string& data_abate,
                                                         const std::string& cod_bar,
                                                         const std::string& id_layout_zpl) {
  db::Connection& db = connection_.get();
  // Template, then half, before any data is read: an unknown template is
  // reported even for a badge of the wrong length.
  const auto layout = frame::read_label_template(db, id_layout_zpl, frame::TemplateColumns::Body);
  if (!layout)
    throw frame::Error(
        "Layout da etiqueta rastreabilidade (ID =" + id_layout_zpl + ") não encontrado",
        frame::ErrorKind::NotFound);
  const std::string banda = half_of_badge(empresa_id, cod_bar);

  frame::LabelQuery data(layout->sql);
  data.bind("cracha", text_value(cod_bar));
  data.bind("empresa", frame::identifier_value(empresa_id));
  data.bind("data_abate", db::Value(regional_date(data_abate)));
  data.bind("banda", db::Value(banda));
  return label_result(frame::merge_template(db, *layout, data, frame::LabelRows::EachRow,
                                            context_.settings.regional));
}

}  // namespace services
