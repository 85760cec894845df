// TEstoque.GetEtiquetaProduto: a box's stock picture from its scanned label,
// before the terminal edits or moves the box.
#include <cstddef>
#include <string_view>
#include <vector>

#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

// The items of the barcode layouts for one code length that hold the given
// column. A label read asks for the box number on every call; the rows found
// are few (usually one), so the lowest sequence is picked in code rather than
// by a sort in the database.
const frame::QueryDef& tParametroCodigoBarras = estoque::queries().add({
    .name = "tParametroCodigoBarras",
    .sql = "SELECT i.COLUNA_RELACIONADA, i.POSICAO, i.QTD_DIGITOS, i.SEQUENCIA, i.DESCRICAO\n"
           "  FROM zenda_pcp.parametro_codigo_barras p,\n"
           "       zenda_pcp.item_parametro_codigo_barras i\n"
           " WHERE p.campo_chave = :CAMPO_CHAVE\n"
           "   AND i.id_parametro_codigo_barras = p.id_parametro_codigo_barras\n"
           "   AND i.coluna_relacionada = :COLUNA_RELACIONADA",
});

// The row an ascending sort on SEQUENCIA would put first: the lowest sequence,
// the first row read among equals, rows without a sequence last.
std::size_t primeiro_por_sequencia(const frame::Table& items) {
  const int column = items.field_index("SEQUENCIA");
  std::size_t best = 0;
  for (std::size_t r = 1; r < items.rows.size(); ++r) {
    const db::Value& candidate = items.rows[r].current[static_cast<std::size_t>(column)];
    const db::Value& chosen = items.rows[best].current[static_cast<std::size_t>(column)];
    if (candidate.is_null()) continue;
    if (chosen.is_null() || candidate.as_double() < chosen.as_double()) best = r;
  }
  return best;
}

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
  const frame::Table& items = layout.table();
  const std::vector<db::Value>& item = items.rows[primeiro_por_sequencia(items)].current;
  const auto at = [&](std::string_view field) -> const db::Value& {
    return item[static_cast<std::size_t>(items.field_index(field))];
  };
  const auto position = static_cast<std::int64_t>(db::number_or_zero(at("POSICAO")));
  const auto digits = static_cast<std::int64_t>(db::number_or_zero(at("QTD_DIGITOS")));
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
  return frame::ResultList::of(q);
}

}  // namespace services
