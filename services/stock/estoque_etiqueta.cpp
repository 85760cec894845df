// TEstoque.GetEtiquetaProduto: a box's stock picture from its scanned label,
// before the terminal edits or moves the box.
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

// The item of the barcode layout for one code length that holds the given
// column. A label read asks for the box number on every call: an equality on
// the column and the index on (layout, column, sequence) find it without a
// sort.
const frame::QueryDef& tParametroCodigoBarras = estoque::queries().add({
    .name = "tParametroCodigoBarras",
    .sql = "SELECT i.COLUNA_RELACIONADA, i.POSICAO, i.QTD_DIGITOS, i.SEQUENCIA, i.DESCRICAO\n"
           "  FROM zenda_pcp.parametro_codigo_barras p,\n"
           "       zenda_pcp.item_parametro_codigo_barras i\n"
           " WHERE p.campo_chave = :CAMPO_CHAVE\n"
           "   AND i.id_parametro_codigo_barras = p.id_parametro_codigo_barras\n"
           "   AND i.coluna_relacionada = :COLUNA_RELACIONADA\n"
           " ORDER BY i.SEQUENCIA",
});

}  // namespace

// The box number is cut out of the code as the layout for its length says
// (no plant code, no trimming); without a box-number item it is empty and
// nothing is found.
std::string TEstoque::numero_caixa_do_codigo(const std::string& codbar) {
  frame::Query& layout = query(tParametroCodigoBarras);
  layout.set_param("CAMPO_CHAVE", db::Value(static_cast<std::int64_t>(codbar.size())));
  layout.set_param("COLUNA_RELACIONADA", db::Value("NUMERO_CAIXA"));
  layout.open();
  if (layout.empty()) return {};
  const auto position = static_cast<std::int64_t>(db::number_or_zero(layout.value("POSICAO")));
  const auto digits = static_cast<std::int64_t>(db::number_or_zero(layout.value("QTD_DIGITOS")));
  const std::size_t start = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
  if (start >= codbar.size() || digits <= 0) return {};
  return codbar.substr(start, static_cast<std::size_t>(digits));
}

frame::ResultList TEstoque::GetEtiquetaProduto(const std::string& codbar,
                                               const std::string& id_pallet) {
  const std::string numero_caixa = numero_caixa_do_codigo(codbar);
  frame::Query& q = query(estoque::tEtiquetaProduto);
  q.set_param("NUMERO_CAIXA", estoque::text_or_null(numero_caixa));
  if (!id_pallet.empty()) {
    q.add_condition("   AND l.id_pallet = :ID_PALLET");
    q.set_param("ID_PALLET", db::Value(id_pallet));
  }
  // A live lot first; among lots of the same state the newest.
  q.add_condition(" ORDER BY NVL(l.expedido, 0), NVL(l.cancelado, 0), l.id_lote_entrada DESC");
  q.open();
  if (q.empty()) throw frame::Error("Etiqueta não localizada");
  const bool expedido = db::number_or_zero(q.value("EXPEDIDO")) == 1;
  if (expedido && !q.value("ID_ITEM_PEDIDO_LOTE").is_null())
    throw frame::Error("Etiqueta já foi expedida");
  if (expedido || db::number_or_zero(q.value("CANCELADO")) == 1)
    throw frame::Error("Etiqueta já foi baixada do estoque");
  frame::ResultList result;
  result.add(q);
  return result;
}

}  // namespace services
