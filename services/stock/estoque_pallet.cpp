// TEstoque pallet reads (the pallet, candidate pallets, models, parameters,
// the boxes on a pallet, the box locator) and the direct break-up.
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

// Lists pallet models whose ATIVO is 1; a null ATIVO counts as inactive. They come sorted by id,
// each with its quantity limits, tares, template ids and the flags for which fields the terminal
// may change.
const frame::QueryDef& tModeloPallet = estoque::queries().add({
    .name = "tModeloPallet",
    .sql =
        "SELECT m.ID_MODELO_PALLET, m.DESCRICAO, m.DATA_CRIACAO, m.USUARIO_CRIACAO, m.TIPO,\n"
        "       m.INFORMAR_CLIENTE, m.INFORMAR_ORDEM_VENDA, m.INFORMAR_TARA_PALLET,\n"
        "       m.INFORMAR_TARA_RACK, m.INFORMAR_TARA_STRETCH, m.INFORMAR_TARA_CANTONEIRA,\n"
        "       m.DESMONTAR_PALLET, m.ID_LAYOUT_PALLET, m.ID_LAYOUT_CAIXA, m.QUANTIDADE_PADRAO,\n"
        "       m.QUANTIDADE_MINIMA, m.QUANTIDADE_MAXIMA, m.PERMITE_ALTERAR_CLIENTE,\n"
        "       m.PERMITE_ALTERAR_TARA_PALLET, m.PERMITE_ALTERAR_TARA_RACK,\n"
        "       m.PERMITE_ALTERAR_STRETCH, m.PERMITE_ALTERAR_TARA_CANTONEI,\n"
        "       m.PERMITE_ALTERAR_ORDEM_VENDA, m.CODIGO_CLIENTE, m.TARA_PALLET, m.TARA_RACK,\n"
        "       m.TARA_STRETCH, m.TARA_CANTONEIRA\n"
        "  FROM zenda_pcp.modelo_pallet m\n"
        " WHERE NVL(m.ATIVO, 0) = 1\n"
        " ORDER BY m.ID_MODELO_PALLET",
});

}  // namespace

// The company's pallet and inventory settings; also read for the pallet label.
const frame::QueryDef& estoque::tParamPallet = estoque::queries().add({
    .name = "tParamPallet",
    .sql = "SELECT p.LAYOUT_PALLET_HOMOGENEO, lh.ATIVO ATIVO_HOMOGENEO,\n"
           "       NVL(p.NAO_UTILIZA_SAIDA_ENDER, 0) NAO_UTILIZA_SAIDA_ENDER,\n"
           "       v.ALMOXARIFADO_PADRAO, p.UTILIZA_PALLET_INVENTARIO,\n"
           "       p.PERMITE_LEITURA_PALLET_INVENT, p.PRODUTO_VENCIDO_INVENTARIO,\n"
           "       p.DIAS_AVENCER_INVENTARIO, p.UTILIZA_DATA_BASE_INVENTARIO\n"
           "  FROM zenda_pcp.parametros p, zenda_ven.parametros v, zenda_ven.layout_exp lh\n"
           " WHERE p.codigo_empresa = :codigo_empresa\n"
           "   AND v.codigo_empresa = :codigo_empresa\n"
           "   AND lh.id_layout_exp(+) = p.layout_pallet_homogeneo",
});

namespace {

// Lists the live boxes on a pallet: not shipped, not cancelled and not tied to an order item. Each
// row repeats the pallet's standard, minimum and maximum quantities. PESO is text in Oracle's
// '9999D000' format.
const frame::QueryDef& tPalletCaixasAlocadas = estoque::queries().add({
    .name = "tPalletCaixasAlocadas",
    .sql = "SELECT l.ID_LOTE_ENTRADA, l.ID_CAMARA, l.NUMERO_CAIXA,\n"
           "       to_char(l.peso,'9999D000') PESO, l.QUANTIDADE, l.DATA_VALIDADE,\n"
           "       l.DATA_PRODUCAO, pr.CODIGO_PRODUTO, pr.DESCRICAO DESCRICAO_PRODUTO,\n"
           "       pr.CODIGO_UNIDADE_MEDIDA, p.QUANTIDADE_PADRAO, p.QUANTIDADE_MINIMA,\n"
           "       p.QUANTIDADE_MAXIMA\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_pcp.pallet p, zenda_ven.produto pr\n"
           " WHERE p.id_pallet = :ID_PALLET\n"
           "   AND l.id_pallet = p.id_pallet\n"
           "   AND NVL(l.expedido, 0) = 0 AND NVL(l.cancelado, 0) = 0\n"
           "   AND l.id_item_pedido_lote IS NULL\n"
           "   AND pr.sequencial_produto = l.sequencial_produto\n"
           " ORDER BY pr.CODIGO_PRODUTO, l.NUMERO_CAIXA",
});

// Gives one row, or none when the pallet id does not exist. Lots of products moved by 'L' add
// their quantity; every other lot adds 1, including one whose product is missing, since DECODE of
// null falls to 1. RESTANTE never goes below zero: standard 40 with 12 allocated gives 28, and 40
// with 45 allocated gives 0. A null standard is read as 0.
const frame::QueryDef& tPalletCaixasAlocadasResumos = estoque::queries().add({
    .name = "tPalletCaixasAlocadasResumos",
    .sql =
        "SELECT r.QUANTIDADE_PADRAO, r.QUANTIDADE_ALOCADA, r.PESO_ALOCADA,\n"
        "       CASE WHEN r.QUANTIDADE_PADRAO - r.QUANTIDADE_ALOCADA < 0 THEN 0\n"
        "            ELSE r.QUANTIDADE_PADRAO - r.QUANTIDADE_ALOCADA END RESTANTE\n"
        "  FROM (SELECT NVL(p.QUANTIDADE_PADRAO, 0) QUANTIDADE_PADRAO,\n"
        "               (SELECT NVL(SUM(DECODE(pr.forma_movimentacao, 'L', l.quantidade, 1)), 0)\n"
        "                  FROM zenda_pcp.lote_entrada l, zenda_ven.produto pr\n"
        "                 WHERE l.id_pallet = p.id_pallet\n"
        "                   AND NVL(l.expedido, 0) = 0 AND NVL(l.cancelado, 0) = 0\n"
        "                   AND l.id_item_pedido_lote IS NULL\n"
        "                   AND pr.sequencial_produto(+) = l.sequencial_produto) "
        "QUANTIDADE_ALOCADA,\n"
        "               (SELECT NVL(SUM(l.peso), 0) FROM zenda_pcp.lote_entrada l\n"
        "                 WHERE l.id_pallet = p.id_pallet\n"
        "                   AND NVL(l.expedido, 0) = 0 AND NVL(l.cancelado, 0) = 0\n"
        "                   AND l.id_item_pedido_lote IS NULL) PESO_ALOCADA\n"
        "          FROM zenda_pcp.pallet p\n"
        "         WHERE p.id_pallet = :ID_PALLET) r",
});

}  // namespace

// The box locator: the lots of a box number ("CAIXA") or of a pallet
// ("PALLET"); of several lots with one box number the live one is kept, else
// the newest.
const frame::QueryDef& estoque::tLocalizaCaixa = estoque::queries().add({
    .name = "tLocalizaCaixa",
    .sql =
        "SELECT * FROM (\n"
        "  SELECT t.*,\n"
        "         CASE WHEN ROW_NUMBER() OVER (PARTITION BY t.NUMERO_CAIXA\n"
        "                 ORDER BY t.EXPEDIDO, t.CANCELADO, t.ID_ITEM_PEDIDO_LOTE DESC NULLS "
        "FIRST,\n"
        "                          t.ID_LOTE_ENTRADA DESC) = 1 THEN 1 ELSE 0 END SELECIONAR\n"
        "    FROM (\n"
        "      SELECT 'CAIXA' TIPO, p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO,\n"
        "             l.ID_LOTE_ENTRADA, l.NUMERO_CAIXA, l.SEQUENCIAL_PRODUTO, l.QUANTIDADE, "
        "l.PESO,\n"
        "             l.DATA_VALIDADE, NVL(l.DATA_IMPRESSA, l.DATA_PRODUCAO) DATA_IMPRESSA,\n"
        "             l.DATA_PRODUCAO, NVL( l.CANCELADO, 0 ) CANCELADO,\n"
        "             CASE WHEN l.EXPEDIDO = 1 OR l.ID_ITEM_PEDIDO_LOTE IS NOT NULL THEN 1 ELSE 0 "
        "END\n"
        "               EXPEDIDO,\n"
        "             l.ID_ITEM_PEDIDO_LOTE, l.CODIGO_ALMOXARIFADO, COUNT(*) OVER () "
        "QTD_ETIQUETAS,\n"
        "             (SELECT COUNT(*) FROM zenda_pcp.lote_entrada d\n"
        "               WHERE d.numero_caixa = l.numero_caixa\n"
        "                 AND NVL(d.cancelado, 0) = 0 AND NVL(d.expedido, 0) = 0)\n"
        "               QTD_ETIQUETAS_DISPONIVEIS,\n"
        "             l.LIBERADO, l.LIBERADO_SAIDA, l.ID_ENDERECO_ALMOXARIFADO,\n"
        "             e.DESCRICAO DESCRICAO_ALMOXARIFADO, CAST(NULL AS VARCHAR2(1)) TIPO_PALLET\n"
        "        FROM ZENDA_VEN.PRODUTO p, ZENDA_PCP.LOTE_ENTRADA l,\n"
        "             ZENDA_MAT.ENDERECO_ALMOXARIFADO e\n"
        "       WHERE l.numero_caixa = :NUMERO_CAIXA\n"
        "         AND p.sequencial_produto = l.sequencial_produto\n"
        "         AND e.id_endereco_almoxarifado(+) = l.id_endereco_almoxarifado\n"
        "         AND (:ID_PALLET = 0 OR NOT EXISTS (SELECT 1 FROM zenda_pcp.pallet px\n"
        "                                             WHERE px.id_pallet = l.id_pallet))\n"
        "      UNION ALL\n"
        "      SELECT 'PALLET' TIPO, p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO,\n"
        "             l.ID_LOTE_ENTRADA, l.NUMERO_CAIXA, l.SEQUENCIAL_PRODUTO, l.QUANTIDADE, "
        "l.PESO,\n"
        "             l.DATA_VALIDADE, NVL(l.DATA_IMPRESSA, l.DATA_PRODUCAO) DATA_IMPRESSA,\n"
        "             l.DATA_PRODUCAO, NVL( l.CANCELADO, 0 ) CANCELADO,\n"
        "             CASE WHEN l.EXPEDIDO = 1 OR l.ID_ITEM_PEDIDO_LOTE IS NOT NULL THEN 1 ELSE 0 "
        "END\n"
        "               EXPEDIDO,\n"
        "             l.ID_ITEM_PEDIDO_LOTE, l.CODIGO_ALMOXARIFADO, COUNT(*) OVER () "
        "QTD_ETIQUETAS,\n"
        "             0 QTD_ETIQUETAS_DISPONIVEIS, l.LIBERADO, l.LIBERADO_SAIDA,\n"
        "             pa.ID_ENDERECO_ALMOXARIFADO, e.DESCRICAO DESCRICAO_ALMOXARIFADO,\n"
        "             pa.TIPO TIPO_PALLET\n"
        "        FROM ZENDA_VEN.PRODUTO p, ZENDA_PCP.LOTE_ENTRADA l, ZENDA_PCP.PALLET pa,\n"
        "             ZENDA_MAT.ENDERECO_ALMOXARIFADO e\n"
        "       WHERE l.id_pallet = :ID_PALLET\n"
        "         AND pa.id_pallet = l.id_pallet\n"
        "         AND p.sequencial_produto = l.sequencial_produto\n"
        "         AND e.id_endereco_almoxarifado(+) = pa.id_endereco_almoxarifado) t) s\n"
        " WHERE s.SELECIONAR = 1\n"
        " ORDER BY s.EXPEDIDO, s.CANCELADO, s.ID_ITEM_PEDIDO_LOTE DESC NULLS FIRST,\n"
        "          s.ID_LOTE_ENTRADA DESC",
});

// Only the pallet id comes from the caller, bound as an integer. The product, storeroom and origin
// parameters get fixed values: 0, 0 and the text "0".
frame::ResultList TEstoque::GetPallet(const std::string& pallet_id) {
  frame::Query& q = query(estoque::tPallet);
  q.set_param("ID_PALLET", db::Value(estoque::integer_or_zero(pallet_id)));
  q.set_param("SEQUENCIAL_PRODUTO", db::Value(0));
  q.set_param("CODIGO_ALMOXARIFADO", db::Value(0));
  q.set_param("ORIGEM", db::Value("0"));
  // The ordering is appended last, after the parameters are set: it sorts by situation, then
  // newest pallet first.
  q.add_condition(" ORDER BY p.SITUACAO, p.ID_PALLET DESC");
  return frame::ResultList::of(q);
}

// The pallet id is fixed at 0, and the product, storeroom and reception ids are bound as integers.
// The result is published as "tPallet", the same table name GetPallet gives, even though it comes
// from tPalletProduto.
frame::ResultList TEstoque::GetPalletProduto(const std::string& produto_id,
                                             const std::string& almoxarifado_id,
                                             const std::string& origem,
                                             const std::string& recepcao_produto_id) {
  frame::Query& q = query(estoque::tPalletProduto);
  q.set_param("ID_PALLET", db::Value(0));
  q.set_param("SEQUENCIAL_PRODUTO", db::Value(estoque::integer_or_zero(produto_id)));
  q.set_param("CODIGO_ALMOXARIFADO", db::Value(estoque::integer_or_zero(almoxarifado_id)));
  q.set_param("ORIGEM", estoque::text_or_null(origem));
  q.set_param("ID_RECEPCAO_PRODUTO", db::Value(estoque::integer_or_zero(recepcao_produto_id)));
  frame::ResultList result;
  result.add("tPallet", q);
  return result;
}

// Runs the active pallet models as defined, with no parameters.
frame::ResultList TEstoque::GetModeloPallet() {
  frame::ResultList result;
  result.add(query(tModeloPallet));
  return result;
}

// The company code is bound as text here, while the pallet label binds it as an integer. Both
// parameter tables need a row for the company, or no row comes back. The template join is outer,
// so a company with no homogeneous template still gets its row, with ATIVO_HOMOGENEO null.
frame::ResultList TEstoque::GetParamPallet(const std::string& codigo_empresa) {
  frame::Query& q = query(estoque::tParamPallet);
  q.set_param("codigo_empresa", estoque::text_or_null(codigo_empresa));
  return frame::ResultList::of(q);
}

// The pallet id is bound as text. An unknown pallet gives an empty table.
frame::ResultList TEstoque::GetPalletCaixasAlocadas(const std::string& id_pallet) {
  frame::Query& q = query(tPalletCaixasAlocadas);
  q.set_param("ID_PALLET", estoque::text_or_null(id_pallet));
  return frame::ResultList::of(q);
}

// The pallet id is bound as text. An unknown pallet gives an empty table rather than a row of
// zeros.
frame::ResultList TEstoque::GetPalletCaixasAlocadasResumo(const std::string& id_pallet) {
  frame::Query& q = query(tPalletCaixasAlocadasResumos);
  q.set_param("ID_PALLET", estoque::text_or_null(id_pallet));
  return frame::ResultList::of(q);
}

// "P123" and "123" name the same pallet.
frame::ResultList TEstoque::GetEtiquetasNoPallet(const std::string& id_pallet) {
  // Only one leading letter is removed: "P123" becomes "123", and "PP1" becomes "P1". An empty id
  // stays empty.
  std::string pallet = id_pallet;
  if (!pallet.empty() && (pallet[0] == 'P' || pallet[0] == 'p')) pallet.erase(0, 1);
  frame::Query& q = query(estoque::tEtiquetasNoPallet);
  q.set_param("ID_PALLET", estoque::text_or_null(pallet));
  return frame::ResultList::of(q);
}

// The double pallet id is truncated toward zero when converted, so 12.9 becomes 12. With pallet 0,
// the CAIXA branch returns every lot with the box number. With a pallet id, that branch keeps only
// lots whose pallet no longer exists, and the PALLET branch adds the pallet's own lots. For each
// box number one row is kept: unshipped before shipped, then uncancelled, then no order item, then
// the highest lot id. So a shipped lot 7 and a live lot 9 of one box give lot 9.
frame::ResultList TEstoque::getLocalizaCaixa(const std::string& etiqueta, double id_pallet) {
  frame::Query& q = query(estoque::tLocalizaCaixa);
  q.set_param("NUMERO_CAIXA", estoque::text_or_null(etiqueta));
  q.set_param("ID_PALLET", db::Value(static_cast<std::int64_t>(id_pallet)));
  return frame::ResultList::of(q);
}

// The break-up procedure commits by itself, so it runs outside any
// transaction of the call.
double TEstoque::desmontarPallet(double id_pallet) {
  // The block's COMMIT also commits anything already pending on this connection. The pallet id is
  // truncated to an integer and passed to the package together with a fixed 0.
  connection_->execute(
      " BEGIN     \n"
      "   zenda_pcp.pkg_pallet.desmontar_pallet(:id_pallet,0); \n"
      "  COMMIT; \n"
      " END; ",
      {{"id_pallet", db::Value(static_cast<std::int64_t>(id_pallet))}});
  // The result is always 0 once execute returns; it carries nothing about the break-up itself.
  return 0;
}

}  // namespace services
