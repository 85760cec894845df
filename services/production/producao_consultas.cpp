// TProducao reference reads of the production terminals: the operator's
// lines and their processes, finished products, an order's products, cut
// mixes and their outputs with the pallets they are packed on, storage
// addresses, production and scale parameters, sequence values.
#include "frame/sequence_name.h"
#include "services/production/t_producao.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

// Lines of the permitted companies the database user is assigned to; company
// 0 lists them all.
const frame::QueryDef& tLinhaProducaoPCP = producao::queries().add({
    .name = "tLinhaProducao",
    .sql =
        "SELECT lp.ID_LINHA_PRODUCAO, lp.DESCRICAO, lp.CODIGO_EMPRESA, lp.TIPO_PROCESSO,\n"
        "       lp.POSSUI_ETAPAS_PRODUCAO, lp.LOCALIZA_OP_SAID_PROD_CODBARRA,\n"
        "       pp.LAYOUT_QUARTEIO ID_LAYOUT_ETQ_ENTRADA_DESOSSA, lp.INFORMAR_QTDE_PECAS,\n"
        "       pp.ID_LAYOUT_ETQ_PRE_PESAGEM, pp.PRODUCAO, lp.ID_ENDERECO_ALMOXARIFADO,\n"
        "       NVL(lp.CODIGO_ALMOXARIFADO_PRODUCAO, e.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO\n"
        "  FROM zenda_pcp.linha_producao lp, zenda_pcp.parametros pp,\n"
        "       zenda_mat.endereco_almoxarifado e\n"
        " WHERE pp.codigo_empresa(+) = lp.codigo_empresa\n"
        "   AND e.id_endereco_almoxarifado(+) = lp.id_endereco_almoxarifado\n"
        "   AND lp.codigo_empresa = DECODE(:CODIGO_EMPRESA, 0, lp.codigo_empresa, "
        ":CODIGO_EMPRESA)\n"
        "   AND lp.tipo_processo IN ('I', 'D', 'T')\n"
        "   AND EXISTS (SELECT 1 FROM zenda_pcp.usuario_linha_producao u\n"
        "                WHERE u.usuario = USER AND u.id_linha_producao = lp.id_linha_producao)\n"
        "   AND lp.codigo_empresa IN (SELECT t.codigo_empresa FROM zenda.empresas_permitidas t\n"
        "                              WHERE t.usuario = USER)\n"
        " ORDER BY lp.DESCRICAO",
});

// Processes attached to a line, in the line's own sequence; a weighing mode of 'A' reads as
// 'Automática' and any other value, null included, as 'Manual'.
const frame::QueryDef& tProcesso = producao::queries().add({
    .name = "tProcesso",
    .sql = "SELECT p.ID_PROCESSO, p.DESCRICAO DESCRICAO_PROCESSO, lpp.SEQUENCIA,\n"
           "       p.PESAGEM_ENTRADA,\n"
           "       DECODE(p.PESAGEM_ENTRADA, 'A', 'Automática', 'Manual') DESCRICAO_ENTRADA,\n"
           "       p.PESAGEM_SAIDA,\n"
           "       DECODE(p.PESAGEM_SAIDA, 'A', 'Automática', 'Manual') DESCRICAO_SAIDA,\n"
           "       p.AGRUPAR, p.IMPRIMIR_ETIQUETA\n"
           "  FROM zenda_pcp.linha_producao_processo lpp, zenda_pcp.processo p\n"
           " WHERE lpp.id_linha_producao = :ID_LINHA_PRODUCAO\n"
           "   AND p.id_processo = lpp.id_processo\n"
           " ORDER BY lpp.SEQUENCIA",
});

// A finished product the production floor makes, by its code.
const frame::QueryDef& tBuscaProdutoPCP = producao::queries().add({
    .name = "tBuscaProdutoPeloCodigo",
    .sql =
        "SELECT p.SEQUENCIAL_PRODUTO, p.DESCRICAO, p.CODIGO_PRODUTO, p.UTILIZA_ETQ_PESO_PREFIXO2,\n"
        "       NVL(p.TARA_CARRETILHA, 0) TARA_CARRETILHA,\n"
        "       DECODE(NVL(p.UTILIZA_GANCHEIRA, 0), 1, p.TARA_GANCHEIRA, 0) TARA_GANCHEIRA,\n"
        "       p.TIPO_CLASSIFICACAO\n"
        "  FROM zenda_ven.produto p, zenda_mat.material m\n"
        " WHERE p.codigo_produto = :CODIGO_PRODUTO\n"
        "   AND m.codigo_material = p.codigo_material\n"
        "   AND m.tipo_material = 'P'\n"
        "   AND m.situacao = 'D'\n"
        "   AND p.movimentacao_producao = 'A'",
});

// An order's items on a line (product code "0": every product); packaging
// weight and tare for one piece as the pre-weighing tare computes them.
const frame::QueryDef& tProdutosOP = producao::queries().add({
    .name = "tProdutosOP",
    .sql =
        "SELECT pr.CODIGO_PRODUTO, pr.DESCRICAO DESCRICAO_PRODUTO, pr.SEQUENCIAL_PRODUTO,\n"
        "       pr.TIPO_CLASSIFICACAO, NVL(pr.TARA_CARRETILHA, 0) TARA_CARRETILHA,\n"
        "       DECODE(NVL(pr.UTILIZA_GANCHEIRA, 0), 1, pr.TARA_GANCHEIRA, 0) TARA_GANCHEIRA,\n"
        "       pr.DIAS_VALIDADE,\n"
        "       NVL(DECODE(NVL(i.TARA_ORDEM_PRODUCAO, 0), 0, em.PESO, i.TARA_ORDEM_PRODUCAO), 0)\n"
        "         PESO_EMBALAGEM,\n"
        "       NVL(i.TARA_EMBALAGEM,\n"
        "           zenda_ven.peso_bruto_produto(pr.SEQUENCIAL_PRODUTO, 0, 1, 1, "
        "i.TARA_ORDEM_PRODUCAO)\n"
        "           - NVL(DECODE(NVL(i.TARA_ORDEM_PRODUCAO, 0), 0, em.PESO, "
        "i.TARA_ORDEM_PRODUCAO), 0))\n"
        "         TARA_EMBALAGEM,\n"
        "       NVL(i.SIF, emp.CODIGO_SIF) SIF, i.ID_ITEM_TABELA_PCP, i.ID_IDIOMA, i.SEXO,\n"
        "       i.ID_LAYOUT_EXP ID_LAYOUT_ETQ_ENTRADA_DESOSSA\n"
        "  FROM zenda_pcp.tabela_pcp t, zenda_pcp.item_tabela_pcp i, zenda_ven.produto pr,\n"
        "       zenda_ven.embalagem em, zenda_fis.empresa emp\n"
        " WHERE t.id_tabela_pcp = :ID_TABELA_PCP\n"
        "   AND t.id_linha_producao = :ID_LINHA_PRODUCAO\n"
        "   AND i.id_tabela_pcp = t.id_tabela_pcp\n"
        "   AND pr.sequencial_produto = i.sequencial_produto\n"
        "   AND pr.codigo_produto = DECODE(:CODIGO_PRODUTO, '0', pr.codigo_produto, "
        ":CODIGO_PRODUTO)\n"
        "   AND em.id_embalagem(+) = pr.id_embalagem\n"
        "   AND emp.codigo_empresa(+) = t.codigo_empresa\n"
        " ORDER BY pr.DESCRICAO",
});

// The mixes that start from a raw-material product, of the order (order "0":
// any) and of one mix (0: any).
const frame::QueryDef& tMixCortes = producao::queries().add({
    .name = "tMixCortes",
    .sql =
        "SELECT mo.ID_MIX_CORTE_ORIGEM, m.ID_MIX_CORTE, pr.SEQUENCIAL_PRODUTO, pr.CODIGO_PRODUTO,\n"
        "       pr.DESCRICAO DESCRICAO_PRODUTO, m.DESCRICAO DESCRICAO_MIX_CORTE, m.FORMA_PESAGEM,\n"
        "       pr.TARA_CARRETILHA, pr.TARA_GANCHEIRA, pr.PESO_LIQUIDO,\n"
        "       NVL(m.LEITURA_ENTRADA, 'U') LEITURA_ENTRADA,\n"
        "       NVL(m.INCLUIR_ETIQUETAS_IRMAS, 0) INCLUIR_ETIQUETAS_IRMAS\n"
        "  FROM zenda_ven.produto pr, zenda_pcp.mix_corte_origem mo, zenda_pcp.mix_corte m\n"
        " WHERE pr.codigo_produto = :CODIGO_PRODUTO_MP\n"
        "   AND mo.sequencial_produto = pr.sequencial_produto\n"
        "   AND m.id_mix_corte = mo.id_mix_corte\n"
        "   AND m.id_mix_corte = DECODE(:ID_MIX_CORTE, 0, m.id_mix_corte, :ID_MIX_CORTE)\n"
        "   AND (:ID_TABELA_PCP = '0'\n"
        "        OR EXISTS (SELECT 1 FROM zenda_pcp.item_tabela_pcp_mix im\n"
        "                    WHERE im.id_mix_corte = m.id_mix_corte\n"
        "                      AND im.id_tabela_pcp = :ID_TABELA_PCP))\n"
        " ORDER BY m.DESCRICAO",
});

// The outputs of a mix, each with the production pallet it is packed on:
// with ID_PALLET 0 the open production pallets of its product that still have
// room (one row per pallet), otherwise that pallet as a new one. Outputs
// that are not palletised carry no pallet texts.
const frame::QueryDef& tDerivacaoProduto = producao::queries().add({
    .name = "tDerivacaoProduto",
    .sql =
        "SELECT d.ID_MIX_CORTE_DERIVADO, d.ID_MIX_CORTE, pr.SEQUENCIAL_PRODUTO, "
        "pr.CODIGO_PRODUTO,\n"
        "       pr.DESCRICAO DESCRICAO_PRODUTO, 0 PESO, 0 PESO_BRUTO, 0 TARA,\n"
        "       NVL(d.REUTILIZA_ETIQUETA, 0) REUTILIZA_ETIQUETA, d.PERCENTUAL_PESO_ENTRADA,\n"
        "       NVL(d.PALETIZAR, 0) PALETIZAR, d.ID_MODELO_PALLET, mp.DESCRICAO MODELO_PALLET,\n"
        "       NVL(pa.ID_PALLET, 0) ID_PALLET,\n"
        "       CASE WHEN pa.ID_PALLET IS NOT NULL THEN 'PALLET ' || pa.ID_PALLET END "
        "PALLET_DESCRICAO,\n"
        "       pa.OCUPACAO PALLET_OCUPACAO, pa.RESTANTE PALLET_RESTANTE,\n"
        "       CASE WHEN NVL(pa.PESO, 0) <> 0 THEN TO_CHAR(pa.PESO, '999999990D999') END "
        "PALLET_PESO,\n"
        "       DECODE(NVL(d.PALETIZAR, 0), 1, 'Ocupação') LABEL_OCUPACAO_PALLET,\n"
        "       DECODE(NVL(d.PALETIZAR, 0), 1, 'Restante') LABEL_RESTANTE_PALLET,\n"
        "       DECODE(NVL(d.PALETIZAR, 0), 1, 'Peso Total') LABEL_PESO_PALLET,\n"
        "       DECODE(NVL(d.PALETIZAR, 0), 1, 0, -1) IMG_INDEX,\n"
        "       pa.QUANTIDADE_PADRAO PALLET_QUANTIDADE_PADRAO,\n"
        "       pa.QUANTIDADE_ALOCADA PALLET_QUANTIDADE_ALOCADA,\n"
        "       DECODE(NVL(d.PALETIZAR, 0), 1, 'NOVO[+]') LABEL_NOVO_PALLET\n"
        "  FROM zenda_pcp.mix_corte_derivado d\n"
        "  JOIN zenda_ven.produto pr ON pr.sequencial_produto = d.sequencial_produto\n"
        "  LEFT JOIN zenda_pcp.modelo_pallet mp ON mp.id_modelo_pallet = d.id_modelo_pallet\n"
        "  LEFT JOIN (\n"
        "    SELECT c.ID_PALLET, c.SEQUENCIAL_PRODUTO, c.QUANTIDADE_PADRAO, c.PESO,\n"
        "           CASE WHEN :ID_PALLET = 0 THEN c.QUANTIDADE || '/' || c.QUANTIDADE_PADRAO\n"
        "                ELSE '0/0' END OCUPACAO,\n"
        "           CASE WHEN :ID_PALLET <> 0 THEN c.QUANTIDADE_PADRAO\n"
        "                WHEN c.QUANTIDADE_PADRAO - c.QUANTIDADE < 0 THEN 0\n"
        "                ELSE c.QUANTIDADE_PADRAO - c.QUANTIDADE END RESTANTE,\n"
        "           DECODE(:ID_PALLET, 0, c.QUANTIDADE, 0) QUANTIDADE_ALOCADA\n"
        "      FROM (SELECT p.ID_PALLET, p.SEQUENCIAL_PRODUTO,\n"
        "                   NVL(p.QUANTIDADE_PADRAO, 0) QUANTIDADE_PADRAO,\n"
        "                   (SELECT NVL(SUM(DECODE(lp.forma_movimentacao, 'L', l.quantidade, 1)), "
        "0)\n"
        "                      FROM zenda_pcp.lote_entrada l, zenda_ven.produto lp\n"
        "                     WHERE l.id_pallet = p.id_pallet\n"
        "                       AND NVL(l.expedido, 0) = 0 AND NVL(l.cancelado, 0) = 0\n"
        "                       AND l.id_item_pedido_lote IS NULL\n"
        "                       AND lp.sequencial_produto(+) = l.sequencial_produto) QUANTIDADE,\n"
        "                   (SELECT NVL(SUM(l.peso), 0) FROM zenda_pcp.lote_entrada l\n"
        "                     WHERE l.id_pallet = p.id_pallet\n"
        "                       AND NVL(l.expedido, 0) = 0 AND NVL(l.cancelado, 0) = 0\n"
        "                       AND l.id_item_pedido_lote IS NULL) PESO\n"
        "              FROM zenda_pcp.pallet p\n"
        "             WHERE (:ID_PALLET <> 0 AND p.id_pallet = :ID_PALLET)\n"
        "                OR (:ID_PALLET = 0 AND p.situacao IN ('C', 'I') AND p.origem = 'P'\n"
        "                    AND p.data_encerramento IS NULL)) c\n"
        "     WHERE :ID_PALLET <> 0 OR c.QUANTIDADE <= c.QUANTIDADE_PADRAO) pa\n"
        "    ON pa.sequencial_produto = d.sequencial_produto AND NVL(d.paletizar, 0) = 1\n"
        " WHERE d.id_mix_corte = :ID_MIX_CORTE\n"
        " ORDER BY pr.CODIGO_PRODUTO, pa.ID_PALLET",
});

// Active addresses of a warehouse in production and stock chambers.
const frame::QueryDef& tEnderecamento = producao::queries().add({
    .name = "tEnderecamento",
    .sql = "SELECT e.ID_ENDERECO_ALMOXARIFADO, e.DESCRICAO, e.CODIGO_ALMOXARIFADO, e.ID_CAMARA\n"
           "  FROM zenda_mat.endereco_almoxarifado e, zenda_mat.camara c\n"
           " WHERE e.codigo_almoxarifado = :CODIGO_ALMOXARIFADO\n"
           "   AND e.ativo = 1\n"
           "   AND c.id_camara = e.id_camara\n"
           "   AND c.tipo_camara IN ('P', 'E')\n"
           " ORDER BY e.BUSCA",
});

// One row of a company's production parameters, or none if it has none; the outer join to the
// second parameters table turns a missing row there into HABILITADO_UE 0,
// LIMITE_TEMPO_ESTORNO_ETIQUETA defaults to 5 and QUANTIDADE_SEGUNDA_VIA to 0. HORA_TRANSACAO is
// the database server's clock at the moment of the read.
const frame::QueryDef& tParametroPCP = producao::queries().add({
    .name = "tParametroPCP",
    .sql =
        "SELECT p.PRODUCAO, p.REPROCESSAMENTO, p.RECLASSIFICACAO, p.MIUDOS, p.DESOSSA,\n"
        "       TO_CHAR(p.HORA_INICIO_DIA, 'HH24:MI') HORA_INICIO_DIA,\n"
        "       TO_CHAR(SYSDATE, 'HH24:MI') HORA_TRANSACAO, p.ATUALIZA_TARA_EMBALAGEM,\n"
        "       p.INFORMAR_LAYOUT_REPROCESSO, p.IMPRESSAO_AUTOMATICA_PRODUCAO,\n"
        "       p.IMPRESSAO_AUTOMATICA_MIUDOS, p.IMPRESSAO_AUTOMATICA_TENDAL, "
        "p.SQL_CARNE_COM_OSSO,\n"
        "       p.UTILIZA_ESTOCAGEM_PRODUCAO, p.UTILIZA_ESTOCAGEM_MIUDOS,\n"
        "       p.TIPO_MOV_INDUSTRIALIZADO, p.TARA_CARRETILHA, p.TARA_GANCHEIRA,\n"
        "       p.DESMONTAR_PALLET_LER_ETQ_EXP, NVL(pe.HABILITADO_UE, 0) HABILITADO_UE,\n"
        "       p.IMPRIME_LOTE_ABATE_TESTEIRA, p.UTILIZA_CONTROLE_PARADAS, p.ID_MOTIVO_ESTORNO,\n"
        "       NVL(p.LIMITE_TEMPO_ESTORNO_ETIQUETA, 5) LIMITE_TEMPO_ESTORNO_ETIQUETA,\n"
        "       p.UTILIZA_COLETA_AMOSTRA_LOTE, p.CONFIRMAR_PRODUTO_SAIDA_PROD,\n"
        "       NVL(p.QUANTIDADE_SEGUNDA_VIA, 0) QUANTIDADE_SEGUNDA_VIA\n"
        "  FROM zenda_pcp.parametros p, zenda_pec.parametros pe\n"
        " WHERE p.codigo_empresa = :CODIGO_EMPRESA\n"
        "   AND pe.codigo_empresa(+) = p.codigo_empresa",
});

}  // namespace

frame::ResultList TProducao::GetLinhaProducao(const std::string& codigo_empresa) {
  frame::Query& q = query(tLinhaProducaoPCP);
  // Bound as a number for the DECODE against 0: company 0 turns the filter into lp.codigo_empresa
  // = lp.codigo_empresa, which keeps every line whose company is not null.
  q.set_param("CODIGO_EMPRESA", db::Value(producao::inteiro(codigo_empresa)));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetProcesso(const std::string& id_linha_producao) {
  frame::Query& q = query(tProcesso);
  q.set_param("ID_LINHA_PRODUCAO", db::Value(producao::inteiro(id_linha_producao)));
  return frame::ResultList::of(q);
}

// Returns the product with that code only when its material is of type 'P' and situation 'D' and
// its MOVIMENTACAO_PRODUCAO is 'A'; any other product gives no row. TARA_CARRETILHA defaults to 0
// and TARA_GANCHEIRA counts only when UTILIZA_GANCHEIRA is 1, else 0.
frame::ResultList TProducao::GetProdutoPeloCodigo(const std::string& codigo_produto) {
  frame::Query& q = query(tBuscaProdutoPCP);
  q.set_param("CODIGO_PRODUTO", db::Value(codigo_produto));
  return frame::ResultList::of(q);
}

// Items of an order that belongs to the given line. PESO_EMBALAGEM is the item's
// TARA_ORDEM_PRODUCAO when set and non-zero, else the packaging weight, else 0; TARA_EMBALAGEM is
// the item's own value or, if null, peso_bruto_produto for one piece minus that PESO_EMBALAGEM. An
// item with no order tare on a packaging of 0.5 gets PESO_EMBALAGEM 0.5. SIF falls back to the
// company's.
frame::ResultList TProducao::GetProdutosOP(const std::string& linha_producao_id,
                                           const std::string& ordem_producao_id,
                                           const std::string& codigo_produto) {
  frame::Query& q = query(tProdutosOP);
  // All three ids are bound as text as they arrive; the order must match both the id and the line,
  // or no rows come back.
  q.set_param("ID_LINHA_PRODUCAO", db::Value(linha_producao_id));
  q.set_param("ID_TABELA_PCP", db::Value(ordem_producao_id));
  // Compared with the string '0', so only exactly "0" lists every product of the order.
  q.set_param("CODIGO_PRODUTO", db::Value(codigo_produto));
  return frame::ResultList::of(q);
}

// Mixes whose origin is the given raw-material product; an order of exactly "0" skips the order
// check, otherwise the mix must be listed for that order, and a mix id of 0 keeps every mix. In
// the demo, order 66100 with product 660001 gives mix 66001.
frame::ResultList TProducao::GetMixCortes(const std::string& ordem_producao_id,
                                          const std::string& codigo_produto_mp,
                                          std::int64_t id_mix_corte) {
  frame::Query& q = query(tMixCortes);
  q.set_param("ID_TABELA_PCP", db::Value(ordem_producao_id));
  q.set_param("CODIGO_PRODUTO_MP", db::Value(codigo_produto_mp));
  // Numeric, for the DECODE against 0, while the order id stays text for its comparison with '0'.
  q.set_param("ID_MIX_CORTE", db::Value(id_mix_corte));
  return frame::ResultList::of(q);
}

// Outputs of a mix with a pallet to pack each on. With pallet 0, a palletised output gets one row
// per open production pallet of its product (situation C or I, origin P, not closed) whose count
// of lots still on it is at most its standard quantity; a lot counts its quantity when its product
// moves by 'L', else 1, and shipped, cancelled or order-bound lots are left out. A pallet with
// standard 10 and 4 counted lots shows OCUPACAO "4/10" and RESTANTE 6; with 11 it is not offered.
frame::ResultList TProducao::GetDerivacaoProduto(const std::string& id_mix_corte,
                                                 double pallet_id) {
  // With any other pallet id the palletised outputs get that pallet whatever its state, with
  // OCUPACAO "0/0", RESTANTE the full standard and QUANTIDADE_ALOCADA 0. Outputs not palletised,
  // and palletised ones with no matching pallet, still come back once with ID_PALLET 0 and null
  // pallet texts.
  frame::Query& q = query(tDerivacaoProduto);
  q.set_param("ID_MIX_CORTE", db::Value(id_mix_corte));
  // The pallet id arrives as a double and is truncated toward zero, so 66001.7 binds as 66001 and
  // anything between -1 and 1 as 0, the open-pallet listing.
  q.set_param("ID_PALLET", db::Value(static_cast<std::int64_t>(pallet_id)));
  return frame::ResultList::of(q);
}

// Active addresses of the warehouse whose chamber is of type P or E, ordered by BUSCA; an address
// without a matching chamber is left out.
frame::ResultList TProducao::GetEnderecamento(const std::string& codigo_almoxarifado) {
  frame::Query& q = query(tEnderecamento);
  q.set_param("CODIGO_ALMOXARIFADO", db::Value(codigo_almoxarifado));
  return frame::ResultList::of(q);
}

// Bound as a number; a company without production parameters yields no row.
frame::ResultList TProducao::GetParametroPCP(std::int64_t empresa_id) {
  frame::Query& q = query(tParametroPCP);
  q.set_param("CODIGO_EMPRESA", db::Value(empresa_id));
  return frame::ResultList::of(q);
}

// The slaughter module's scale-settings read, with its per-call scale
// condition.
frame::ResultList TProducao::GetParametrosTerminal(std::int64_t empresa_id,
                                                   const std::string& nome_terminal,
                                                   std::int64_t item_balanca_id) {
  // Reuses the slaughter module's query definition; select_terminal is given the company, terminal
  // name and scale item and sets the per-call scale condition, so it runs before the query is
  // handed to the result list.
  frame::Query& q = query(abate::tParametroTerminal);
  abate::select_terminal(q, empresa_id, nome_terminal, item_balanca_id);
  return frame::ResultList::of(q);
}

// Built by hand rather than from a query definition: one table, tSequence, filled by
// sequence_value_table on this object's connection for the named sequence as received.
frame::ResultList TProducao::GetSequence(const std::string& sequence) {
  frame::ResultList result;
  result.add("tSequence", frame::sequence_value_table(connection_.get(), sequence, "tSequence"));
  return result;
}

}  // namespace services
