// TEstoque stock labels for the terminals' own printers: cart labels of a
// separation list, customer labels of a separation, box and pallet labels,
// merged from their templates through the shared label component.
#include <nlohmann/json.hpp>

#include "frame/labels.h"
#include "frame/table_list_codec.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

// The separations of a list in loading order: one cart label each.
const frame::QueryDef& tEtiquetaCarrinho = estoque::queries().add({
    .name = "tEtiquetaCarrinho",
    .sql = "SELECT s.ID_SEPARACAO, s.ID_ROMANEIO_SEPARACAO\n"
           "  FROM zenda_ven.separacao s\n"
           " WHERE s.id_romaneio_separacao = :id_romaneio_separacao\n"
           " ORDER BY s.ordem_embarque",
});

// Stock templates: the first body present, whether or not marked active.
constexpr frame::TemplateColumns kStockTemplate = frame::TemplateColumns::FirstBodyPresent;

frame::ResultList zpl_result(std::vector<std::string> labels) {
  frame::ResultList result;
  result.add("tResultZPL", frame::label_result_table(std::move(labels)));
  return result;
}

}  // namespace

frame::ResultList TEstoque::GetZPLEtiquetaCarrinho(const std::string& id_romaneio_separacao,
                                                   const std::string& id_layout) {
  db::Connection& db = connection_.get();
  const auto layout = frame::read_label_template(db, id_layout, kStockTemplate);
  if (!layout)
    throw frame::Error("Layout de etiqueta de Carrinho não encontrada. Verificar parametrização.",
                       frame::ErrorKind::NotFound);
  frame::Query& separacoes = query(tEtiquetaCarrinho);
  separacoes.set_param("id_romaneio_separacao", estoque::text_or_null(id_romaneio_separacao));
  separacoes.open();
  std::vector<db::Value> keys;
  for (const auto& row : separacoes.table().rows)
    keys.push_back(db::Value(estoque::id_text(row.current.at(0))));
  frame::LabelQuery data(layout->sql);
  data.declare_all_as_text();
  return zpl_result(
      frame::merge_template_per_key(db, *layout, data, keys, context_.settings.regional));
}

frame::ResultList TEstoque::GetZPLEtiquetaCliente(const std::string& id_separacao,
                                                  const std::string& id_layout) {
  db::Connection& db = connection_.get();
  const auto layout = frame::read_label_template(db, id_layout, kStockTemplate);
  if (!layout)
    throw frame::Error("Layout de etiqueta de Cliente não encontrada. Verificar parametrização.",
                       frame::ErrorKind::NotFound);
  frame::LabelQuery data(layout->sql, "[[in_pedidos]]");
  data.bind_first(estoque::text_or_null(id_separacao));
  data.declare_all_as_text();
  return zpl_result(frame::merge_template(db, *layout, data, frame::LabelRows::EachRow,
                                          context_.settings.regional));
}

frame::ResultList TEstoque::GetEtiquetaProdutoZPL(const std::string& numero_caixa,
                                                  const std::string& id_layout) {
  if (id_layout.empty()) return zpl_result({});
  db::Connection& db = connection_.get();
  const auto layout =
      frame::read_label_template(db, estoque::integer_of(id_layout), kStockTemplate);
  std::string text;
  if (layout) {
    frame::LabelQuery data(layout->sql);
    data.bind("id_idioma", db::Value(14));
    data.bind("numero_caixa", estoque::text_or_null(numero_caixa));
    text = frame::label_text(frame::merge_template(db, *layout, data, frame::LabelRows::FirstRow,
                                                   context_.settings.regional));
  }
  return zpl_result({text});
}

// Pallet label text: template `layout` merged with the first row of its query
// for the pallet; empty without a template.
std::string TEstoque::pallet_label(std::int64_t layout_number, const std::string& id_pallet) {
  db::Connection& db = connection_.get();
  const auto layout = frame::read_label_template(db, layout_number, kStockTemplate);
  if (!layout) return {};
  frame::LabelQuery data(layout->sql);
  data.bind_first(db::Value(estoque::integer_of(id_pallet)));
  return frame::label_text(frame::merge_template(db, *layout, data, frame::LabelRows::FirstRow,
                                                 context_.settings.regional));
}

// Without a template number the company's homogeneous-pallet template is
// used; with no company chosen in the session the answer is null.
nlohmann::ordered_json TEstoque::GetPalletEtiquetaZPL(const std::string& id_pallet,
                                                      const std::string& id_layout) {
  std::vector<std::string> labels;
  if (!id_layout.empty()) {
    labels.push_back(pallet_label(estoque::integer_of(id_layout), id_pallet));
  } else {
    std::int64_t empresa = 0;
    if (!estoque::parse_integer(context_.session.get("codigo_empresa"), empresa))
      return nlohmann::ordered_json();
    frame::Query& param = query(estoque::tParamPallet);
    param.set_param("codigo_empresa", db::Value(empresa));
    param.open();
    const auto homogeneo =
        static_cast<std::int64_t>(db::number_or_zero(param.value("LAYOUT_PALLET_HOMOGENEO")));
    if (homogeneo > 0) labels.push_back(pallet_label(homogeneo, id_pallet));
  }
  return frame::result_list_to_json(
      frame::TableList{{"tResultZPL", frame::label_result_table(std::move(labels))}}, 1);
}

}  // namespace services
