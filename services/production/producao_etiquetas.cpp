// TProducao labels: a production order's or pre-label's label, the box
// labels of the deboning output, the pallet label, and printing label text on
// a print queue of the server.
#include "frame/error.h"
#include "frame/labels.h"
#include "services/production/t_producao.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

// The template a terminal names, which must be an active one.
frame::LabelTemplate modelo_ativo(db::Connection& db, const std::string& id_layout) {
  std::int64_t numero = 0;
  try {
    numero = producao::inteiro(id_layout);
  } catch (const frame::Error& e) {
    throw frame::Error("Layout de Etiqueta Inválido " + std::string(e.what()),
                       frame::ErrorKind::BadArgument);
  }
  std::optional<frame::LabelTemplate> layout =
      frame::read_label_template(db, numero, frame::TemplateColumns::BodyAndStatus);
  if (!layout || !layout->active)
    throw frame::Error("Layout " + id_layout + " de Etiqueta inativo!");
  return std::move(*layout);
}

}  // namespace

// The order label (or pre-label label): the key goes to the template's order
// or pre-label parameter, whichever its query has.
std::string TProducao::ZPLEtiquetaOP(const std::string& chave, const std::string& id_layout,
                                     const std::string& /*impressora*/) {
  db::Connection& db = connection_.get();
  const frame::LabelTemplate layout = modelo_ativo(db, id_layout);
  frame::LabelQuery data(layout.sql);
  if (!data.parameters().empty()) data.bind_first(db::Value());
  if (data.has_parameter("id_ordem_producao"))
    data.bind("id_ordem_producao", db::Value(producao::inteiro(chave)));
  data.bind_if_present("id_pre_etiqueta", db::Value(chave));
  return frame::label_text(frame::merge_template(db, layout, data, frame::LabelRows::FirstRow,
                                                 context_.settings.regional,
                                                 frame::LineBreaks::CrLf));
}

void TProducao::DoPrintEtiquetaOP(const std::string& chave, const std::string& id_layout,
                                  const std::string& impressora) {
  const std::string texto = ZPLEtiquetaOP(chave, id_layout, impressora);
  DoPrint(impressora, texto);
}

// One copy of the box label per row of the template's query.
frame::ResultList TProducao::ZPLEtiquetaOP_CCO(const std::string& chave,
                                               const std::string& id_layout) {
  db::Connection& db = connection_.get();
  const frame::LabelTemplate layout = modelo_ativo(db, id_layout);
  frame::LabelQuery data(layout.sql);
  if (!data.parameters().empty()) data.bind_first(db::Value());
  data.bind_if_present("numero_caixa", db::Value(chave));
  data.bind_if_present("QUANTIDADE", db::Value());
  frame::ResultList result;
  result.add("tResultZPL", frame::label_result_table(frame::merge_template(
                               db, layout, data, frame::LabelRows::FirstRowRepeated,
                               context_.settings.regional, frame::LineBreaks::CrLf)));
  return result;
}

// The pallet label of the template named, or else of the company's
// single-product pallet template; a template that does not exist gives an
// empty label. Pallet templates are used whether active or not.
frame::ResultList TProducao::GetPalletEtiquetaZPL(const std::string& id_pallet,
                                                  const std::string& id_layout,
                                                  const std::string& codigo_empresa) {
  db::Connection& db = connection_.get();
  std::int64_t modelo = 0;
  if (!id_layout.empty()) {
    modelo = producao::inteiro(id_layout);
  } else {
    std::int64_t empresa = 1;
    if (!estoque::parse_integer(codigo_empresa, empresa)) empresa = 1;
    frame::Query& param = query(estoque::tParamPallet);
    param.set_param("codigo_empresa", db::Value(empresa));
    param.open();
    const db::Value homogeneo = param.value("LAYOUT_PALLET_HOMOGENEO");
    if (homogeneo.is_null() || homogeneo.as_double() <= 0) {
      frame::ResultList nenhuma;
      nenhuma.add("tResultZPL", frame::label_result_table({}));
      return nenhuma;
    }
    modelo = homogeneo.as_integer();
  }
  std::vector<std::string> etiquetas;
  const std::optional<frame::LabelTemplate> layout =
      frame::read_label_template(db, modelo, frame::TemplateColumns::Body);
  if (!layout) {
    etiquetas.emplace_back();
  } else {
    frame::LabelQuery data(layout->sql);
    if (!data.parameters().empty()) data.bind_first(db::Value(producao::inteiro(id_pallet)));
    etiquetas.push_back(frame::label_text(frame::merge_template(
        db, *layout, data, frame::LabelRows::FirstRow, context_.settings.regional)));
  }
  frame::ResultList result;
  result.add("tResultZPL", frame::label_result_table(std::move(etiquetas)));
  return result;
}

// Each job goes to the queue the terminal names; an empty text prints
// nothing.
void TProducao::DoPrint(const std::string& impressora, const std::string& arquivo_zpl) {
  if (arquivo_zpl.empty()) return;
  frame::print_label(context_.settings, impressora, arquivo_zpl);
}

}  // namespace services
