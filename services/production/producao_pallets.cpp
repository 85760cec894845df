// TProducao pallet reads: the production pallets being filled (the stock
// module's pallet picture, read by production order), candidate pallets of a
// product, pallet models and the boxes on a pallet. The "tPallet" change set
// of ApplyChanges writes the pallet's own columns through tPalletProducao.
#include "services/pallet_statement.h"
#include "services/production/t_producao.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

// Without declared fields every column keeps the default flags: a change
// writes only the columns of zenda_pcp.pallet, and the command columns
// (DESMONTAR, ENCERRAR_PALLET) are never acted upon here.
const frame::QueryDef& producao::tPalletProducao = producao::queries().add({
    .name = "tPallet",
    .sql = pallet::pallet_sql({.ordem_producao = true, .almoxarifado_sem_padrao = true}),
    .update_table = "ZENDA_PCP.PALLET",
});

namespace {

const frame::QueryDef& tPalletProdutoProducao = producao::queries().add({
    .name = "tPalletProdutoProducao",
    .sql = pallet::pallets_com_espaco_sql(producao::tPalletProducao.sql,
                                          "tmp2.id_pallet DESC, tmp2.situacao"),
});

const frame::QueryDef& tModeloPalletProducao = producao::queries().add({
    .name = "tModeloPallet",
    .sql = pallet::modelo_pallet_sql(
        "m.id_modelo_pallet = DECODE(:ID_MODELO_PALLET, 0, m.id_modelo_pallet, "
        ":ID_MODELO_PALLET)"),
});

const frame::QueryDef& tPalletProducaoCaixas = producao::queries().add({
    .name = "tPalletProducao",
    .sql = "SELECT l.NUMERO_CAIXA, l.ID_LOTE_ENTRADA, l.ID_ITEM_RECEPCAO_PRODUTO, l.CANCELADO,\n"
           "       l.EXPEDIDO, pr.CODIGO_PRODUTO, ir.ID_RECEPCAO_PRODUTO, l.ID_TABELA_PCP\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto pr,\n"
           "       zenda_ven.item_recepcao_produto ir\n"
           " WHERE l.id_pallet = :ID_PALLET\n"
           "   AND pr.sequencial_produto(+) = l.sequencial_produto\n"
           "   AND ir.id_item_recepcao_produto(+) = l.id_item_recepcao_produto\n"
           " ORDER BY l.NUMERO_CAIXA",
});

}  // namespace

frame::ResultList TProducao::GetPalletProducao(const std::string& id_pallet) {
  frame::Query& q = query(tPalletProducaoCaixas);
  q.set_param("ID_PALLET", db::Value(producao::inteiro(id_pallet)));
  return frame::ResultList::of(q);
}

// Production pallets only; a pallet number that is no number lists every
// open production pallet.
frame::ResultList TProducao::GetPallet(const std::string& pallet_id) {
  frame::Query& q = query(producao::tPalletProducao);
  q.set_param("ID_PALLET", db::Value(estoque::integer_or_zero(pallet_id)));
  q.set_param("SEQUENCIAL_PRODUTO", db::Value(0));
  q.set_param("CODIGO_ALMOXARIFADO", db::Value(0));
  q.set_param("ORIGEM", db::Value("P"));
  q.add_condition(" ORDER BY p.SITUACAO, p.ID_PALLET DESC");
  return frame::ResultList::of(q);
}

// The order a terminal sends (IdTabelaPCP) does not choose among pallets.
frame::ResultList TProducao::GetPalletProduto(const std::string& produto_id,
                                              const std::string& almoxarifado_id,
                                              const std::string& origem,
                                              const std::string& /*id_tabela_pcp*/) {
  frame::Query& q = query(tPalletProdutoProducao);
  q.set_param("ID_PALLET", db::Value(0));
  q.set_param("SEQUENCIAL_PRODUTO", db::Value(estoque::integer_or_zero(produto_id)));
  q.set_param("CODIGO_ALMOXARIFADO", db::Value(estoque::integer_or_zero(almoxarifado_id)));
  q.set_param("ORIGEM", estoque::text_or_null(origem));
  frame::ResultList result;
  result.add("tPallet", q);
  return result;
}

frame::ResultList TProducao::GetModeloPallet(double id_modelo_pallet) {
  frame::Query& q = query(tModeloPalletProducao);
  q.set_param("ID_MODELO_PALLET", db::Value(static_cast<std::int64_t>(id_modelo_pallet)));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetPalletCaixasAlocadas(const std::string& id_pallet) {
  frame::Query& q = query(estoque::tPalletCaixasAlocadas);
  q.set_param("ID_PALLET", estoque::text_or_null(id_pallet));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetPalletCaixasAlocadasResumo(const std::string& id_pallet) {
  frame::Query& q = query(estoque::tPalletCaixasAlocadasResumos);
  q.set_param("ID_PALLET", estoque::text_or_null(id_pallet));
  return frame::ResultList::of(q);
}

}  // namespace services
