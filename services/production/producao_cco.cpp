// TProducao cut-mix production (CCO) on deboning lines: the active orders of
// a line and day with their progress, an order's products, the summary of
// what was made, the box labels of an order and of a source piece, and the
// reversal of everything cut from one source lot.
#include "frame/error.h"
#include "frame/regional.h"
#include "services/production/t_producao.h"

namespace services {

namespace {

// The production-order rows of the orders programmed for a line and day, of
// one process (0: any), visible in the shift, with their deboning weighings
// counted and the order's state and progress. Only active orders. A
// quantity of 0 reads as no quantity, so the percentage stays empty.
std::string ordens_ativas_sql(std::string_view condicao_linha) {
  // Outer layer derives the display columns. As a worked example, 3 weighings against QUANTIDADE
  // 10 give PROGRESSO_PECAS '3 / 10 pç >> 7', PROGRESSO_PERCENTUAL '30%' and STATUS_OP 'Iniciado'.
  // With 0 weighings STATUS_OP is 'Programado', and with pieces equal to quantity it is
  // 'Encerrado'. A history state of A or E makes SITUACAO_OP 'Ativa' and otherwise follows the
  // table's state, with 'Iniciada' but not active reported as 'Programada'. The inner query
  // outer-joins product and lot parameter so orders without them stay. It takes the layout from
  // the lowest-numbered item with the same product, and it keeps an order when visualizaopturno
  // returns 1 or null. condicao_linha is spliced as SQL text, and every caller in this file passes
  // a constant.
  return "SELECT o.*,\n"
         "       CASE WHEN o.D_SITUACAO_TABELA_PCP = 'Iniciada'\n"
         "             AND NVL(o.SITUACAO_HISTORICO, ' ') NOT IN ('A', 'E') THEN 'Programada'\n"
         "            ELSE o.D_SITUACAO_TABELA_PCP END SITUACAO_TABELA_PCP,\n"
         "       CASE WHEN o.SITUACAO_HISTORICO IN ('A', 'E') THEN 'Ativa'\n"
         "            WHEN o.D_SITUACAO_TABELA_PCP = 'Programada' THEN 'Programada'\n"
         "            ELSE 'Desativada' END SITUACAO_OP,\n"
         "       o.QUANTIDADE_PECAS || ' / ' || NULLIF(o.QUANTIDADE, 0) || ' pç >> ' ||\n"
         "         (NULLIF(o.QUANTIDADE, 0) - o.QUANTIDADE_PECAS) PROGRESSO_PECAS,\n"
         "       ROUND(o.QUANTIDADE_PECAS / NULLIF(o.QUANTIDADE, 0) * 100, 1) || '%'"
         " PROGRESSO_PERCENTUAL,\n"
         "       CASE WHEN o.QUANTIDADE_PECAS = 0 THEN 'Programado'\n"
         "            WHEN o.QUANTIDADE_PECAS = NULLIF(o.QUANTIDADE, 0) THEN 'Encerrado'\n"
         "            ELSE 'Iniciado' END STATUS_OP\n"
         "  FROM (SELECT t.ID_TABELA_PCP, t.DESCRICAO DESCRICAO_TABELA_PCP, op.ID_ORDEM_PRODUCAO,\n"
         "               op.CODIGO_EMPRESA, op.DATA, op.DATA_ABATE, t.ID_FAMILIA,\n"
         "               CAST(NULL AS VARCHAR2(60)) DESC_FAMILIA, pr.CODIGO_PRODUTO,\n"
         "               pr.DESCRICAO DESCRICAO_PRODUTO, op.SEQUENCIAL_PRODUTO, op.QUANTIDADE,\n"
         "               op.SITUACAO, op.PLACA, pr.CODIGO_UNIDADE_MEDIDA,\n"
         "               op.OBSERVACAO OBSERVACAO_ORDEM_PRODUCAO,\n"
         "               SUBSTR(zenda_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp("
         "t.ID_TABELA_PCP), 1, 30)\n"
         "                 D_SITUACAO_TABELA_PCP,\n"
         "               SUBSTR(zenda_pcp.pkg_historico_horas_tabela_pcp.situacao_historico("
         "t.ID_TABELA_PCP), 1, 1)\n"
         "                 SITUACAO_HISTORICO,\n"
         "               op.OPERACAO, plo.NUMERO_LOTE, plo.DESCRICAO DESCRICAO_LOTE,\n"
         "               op.ID_PARAMETRO_LOTE, op.ORIGEM, pr.FORMA_MOVIMENTACAO, t.PRIORIDADE,\n"
         "               (SELECT SUM(pd.peso) FROM zenda_pec.pesagem_desossa pd\n"
         "                 WHERE pd.id_ordem_producao = op.id_ordem_producao) PESO_CONSUMIDO,\n"
         "               (SELECT COUNT(*) FROM zenda_pec.pesagem_desossa pd\n"
         "                 WHERE pd.id_ordem_producao = op.id_ordem_producao) QUANTIDADE_PECAS,\n"
         "               lp.ID_LINHA_PRODUCAO, lp.DESCRICAO DESCR_LINHA, op.ID_PROCESSO,\n"
         "               (SELECT it.id_layout_exp FROM zenda_pcp.item_tabela_pcp it\n"
         "                 WHERE it.id_item_tabela_pcp =\n"
         "                       (SELECT MIN(i2.id_item_tabela_pcp) FROM zenda_pcp.item_tabela_pcp "
         "i2\n"
         "                         WHERE i2.id_tabela_pcp = t.id_tabela_pcp\n"
         "                           AND i2.sequencial_produto = op.sequencial_produto))\n"
         "                 ID_LAYOUT_ETQ_ENTRADA_DESOSSA\n"
         "          FROM zenda_pcp.tabela_pcp t, zenda_pcp.linha_producao lp,\n"
         "               zenda_pcp.ordem_producao op, zenda_ven.produto pr,\n"
         "               zenda_pcp.parametro_lote plo\n"
         "         WHERE t.id_linha_producao = :ID_LINHA_PRODUCAO\n"
         "           AND t.data_programacao = :DATA_DESOSSA\n"
         "           AND lp.id_linha_producao = t.id_linha_producao\n"
         "           AND " +
         std::string(condicao_linha) +
         "\n"
         "           AND op.id_tabela_pcp = t.id_tabela_pcp\n"
         "           AND NVL(op.id_processo, 0) = DECODE(:ID_PROCESSO, 0, NVL(op.id_processo, 0),"
         " :ID_PROCESSO)\n"
         "           AND NVL(zenda_pcp.pkg_linha_producao.visualizaopturno("
         "t.id_tabela_pcp, lp.id_linha_producao, 'M'), 1) = 1\n"
         "           AND pr.sequencial_produto(+) = op.sequencial_produto\n"
         "           AND plo.id_parametro_lote(+) = op.id_parametro_lote) o\n";
}

// Deboning lines ('D') that use the cut mix.
constexpr std::string_view kLinhaCCO = "lp.tipo_processo = 'D' AND lp.utiliza_mix_corte = 1";

// A function-local static is built on first call, so the namespace-scope query registrations below
// can use it during static initialization whatever order those run in.
const std::string& ordens_cco_sql() {
  static const std::string sql = ordens_ativas_sql(kLinhaCCO);
  return sql;
}

// One row per active order, with the line's production warehouse and the
// company's production movement type.
const frame::QueryDef& tProducaoCCO = producao::queries().add({
    .name = "tProducaoCCO",
    .sql = "SELECT a.ID_TABELA_PCP, MAX(a.DESCRICAO_TABELA_PCP) DESCRICAO_TABELA_PCP,\n"
           "       MAX(a.SITUACAO_OP) SITUACAO_OP, 'OP ' || a.ID_TABELA_PCP ID_TABELA_PCP_STR,\n"
           "       MAX(lp.CODIGO_ALMOXARIFADO_PRODUCAO) CODIGO_ALMOXARIFADO_PRODUCAO,\n"
           "       MAX(pp.PRODUCAO) PRODUCAO, MAX(tm.CODIGO_ESPECIE) CODIGO_ESPECIE,\n"
           "       NVL(MAX(pp.IMPRIME_ETIQ_ESTOQUE_QUARTOS), 0) IMPRIME_ETIQ_ESTOQUE_QUARTOS,\n"
           "       MAX(a.ID_PARAMETRO_LOTE) ID_PARAMETRO_LOTE, MAX(a.DATA_ABATE) DATA_ABATE,\n"
           "       MAX(al.ID_ENDERECO_ALMOXARIFADO) ID_ENDERECO_ALMOXARIFADO\n"
           "  FROM (" +
           ordens_cco_sql() +
           ") a, zenda_pcp.linha_producao lp, zenda_pcp.tabela_pcp t, zenda_pcp.parametros pp,\n"
           "       zenda_mat.tipo_movimentacao tm, zenda_mat.almoxarifado al\n"
           " WHERE a.SITUACAO_OP = 'Ativa'\n"
           "   AND lp.id_linha_producao = a.ID_LINHA_PRODUCAO\n"
           "   AND t.id_tabela_pcp = a.ID_TABELA_PCP\n"
           "   AND pp.codigo_empresa(+) = t.codigo_empresa\n"
           "   AND tm.codigo_tipo_movimentacao(+) = pp.producao\n"
           "   AND al.codigo_almoxarifado(+) = lp.codigo_almoxarifado_producao\n"
           " GROUP BY a.ID_TABELA_PCP\n"
           " ORDER BY a.ID_TABELA_PCP",
});

// The columns of an order's rows, in the order terminals read them; the
// line, process and template columns follow on the deboning station only.
constexpr const char* kColunasOrdem =
    "a.ID_TABELA_PCP, a.DESCRICAO_TABELA_PCP, a.ID_ORDEM_PRODUCAO, a.CODIGO_EMPRESA, a.DATA,\n"
    "       a.DATA_ABATE, a.ID_FAMILIA, a.DESC_FAMILIA, a.CODIGO_PRODUTO, a.DESCRICAO_PRODUTO,\n"
    "       a.SEQUENCIAL_PRODUTO, a.QUANTIDADE, a.SITUACAO, a.PLACA, a.CODIGO_UNIDADE_MEDIDA,\n"
    "       a.OBSERVACAO_ORDEM_PRODUCAO, a.D_SITUACAO_TABELA_PCP, a.SITUACAO_HISTORICO,\n"
    "       a.OPERACAO, a.NUMERO_LOTE, a.DESCRICAO_LOTE, a.ID_PARAMETRO_LOTE, a.ORIGEM,\n"
    "       a.FORMA_MOVIMENTACAO, a.PRIORIDADE, a.PESO_CONSUMIDO, a.QUANTIDADE_PECAS,\n"
    "       a.SITUACAO_TABELA_PCP, a.SITUACAO_OP, a.PROGRESSO_PECAS, a.PROGRESSO_PERCENTUAL,\n"
    "       a.STATUS_OP";

// The product code is bound as a number and compared as the database
// compares a text column with a number.
const frame::QueryDef& tProducaoCCOProdutos = producao::queries().add({
    .name = "tProducaoCCOProdutos",
    .sql = std::string("SELECT ") + kColunasOrdem +
           ",\n"
           "       a.ID_LINHA_PRODUCAO, a.DESCR_LINHA, a.ID_PROCESSO, "
           "a.ID_LAYOUT_ETQ_ENTRADA_DESOSSA\n"
           "  FROM (" +
           ordens_cco_sql() +
           ") a\n"
           " WHERE a.SITUACAO_OP = 'Ativa'\n"
           "   AND a.ID_TABELA_PCP = :ID_TABELA_PCP\n"
           "   AND TO_NUMBER(a.CODIGO_PRODUTO) = :CODIGO_PRODUTO\n"
           " ORDER BY a.ID_TABELA_PCP, a.DESCRICAO_PRODUTO",
});

// Any line type; a packing line ('T') shows only its 'R' rows.
const frame::QueryDef& tProgramacaoEntrada = producao::queries().add({
    .name = "tProgramacaoEntrada",
    .sql = std::string("SELECT ") + kColunasOrdem + "\n  FROM (" +
           ordens_ativas_sql("(lp.tipo_processo <> 'T' OR op.operacao = 'R')") +
           ") a\n"
           " WHERE a.SITUACAO_OP = 'Ativa'\n"
           " ORDER BY a.ID_TABELA_PCP, a.DESCRICAO_PRODUTO",
});

// Per product of the order's items, the count and total weight of the lots made for them; the
// outer join keeps products with no lots, with a count of 0. An order not on the given line
// returns no rows. For two lots of 10.5 and 12 kg the row reads 2, '2 Pç' and 22.5, formatted by
// TO_CHAR with the session's decimal character in place of D and left-padded to the mask's width.
const frame::QueryDef& tProducaoCCOResumo = producao::queries().add({
    .name = "tProducaoCCOResumo",
    .sql = "SELECT pr.CODIGO_PRODUTO, pr.DESCRICAO DESCRICAO_PRODUTO,\n"
           "       COUNT(l.id_lote_entrada) QUANTIDADE_PECAS, SUM(l.peso) PESO_CONSUMIDO,\n"
           "       COUNT(l.id_lote_entrada) || ' Pç' QUANTIDADE_PECAS_STR,\n"
           "       TO_CHAR(SUM(l.peso), '999999990D999') || ' Kg' PESO_CONSUMIDO_STR\n"
           "  FROM zenda_pcp.tabela_pcp t, zenda_pcp.item_tabela_pcp it, zenda_ven.produto pr,\n"
           "       zenda_pcp.lote_entrada l\n"
           " WHERE t.id_tabela_pcp = :ID_TABELA_PCP\n"
           "   AND t.id_linha_producao = :ID_LINHA_PRODUCAO\n"
           "   AND it.id_tabela_pcp = t.id_tabela_pcp\n"
           "   AND pr.sequencial_produto = it.sequencial_produto\n"
           "   AND l.id_item_tabela_pcp(+) = it.id_item_tabela_pcp\n"
           " GROUP BY pr.CODIGO_PRODUTO, pr.DESCRICAO\n"
           " ORDER BY pr.DESCRICAO",
});

// A box label of the deboning output, the newest label of each box number.
std::string etiqueta_cco_sql(std::string_view selecao, bool segunda_via) {
  // Keeps one row per box number: ROW_NUMBER ranks the selected lots of each box by label date,
  // newest first, and only rank 1 survives. The ranking runs after selecao filters, so it picks
  // the newest among the matching lots only. PESO_BRUTO adds the tare, counting a null tare as 0
  // (20 + 1.5 = 21.5). The column named ID_ORDEM_PRODUCAO carries the lot's ID_TABELA_PCP. When
  // segunda_via is set, a QTD_SEGUNDA_VIA column counts the reprints of each label.
  return "SELECT x.NUMERO_CAIXA, x.ID_LOTE_ENTRADA, x.DESCRICAO_PRODUTO, x.CODIGO_PRODUTO,\n"
         "       x.SEQUENCIAL_PRODUTO, x.DATA_PRODUCAO, x.DATA_VALIDADE, x.PESO, x.PESO_BRUTO,\n"
         "       x.EXPEDIDO, x.CANCELADO, x.DATA_MOVIMENTACAO_SAIDA, x.ID_ITEM_PEDIDO_LOTE,\n"
         "       x.ID_PARAMETRO_LOTE, x.ID_ENDERECO_ALMOXARIFADO, x.ID_ORDEM_PRODUCAO,\n"
         "       x.CODIGO_ALMOXARIFADO, x.ID_ITEM_LOTE_DEVOLUCAO, x.LIBERADO, x.DATA_CONSUMO,\n"
         "       x.REGISTRO, x.ID_ORDEM_VENDA, x.NUMERO_LOTE, x.TIPO_CLASSIFICACAO,\n"
         "       x.APURACAO_QUANTIDADE_EXPEDIDA, x.QUANTIDADE, x.BLOQUEADO, "
         "x.PERMITE_PESO_PADRAO,\n"
         "       x.PESO_LIQUIDO, x.INCOMPLETA, x.ID_PALLET, x.PESO_STR" +
         std::string(segunda_via ? ",\n       (SELECT COUNT(*) FROM zenda_pcp.segunda_via sv\n"
                                   "         WHERE sv.id_lote_entrada = x.ID_LOTE_ENTRADA)"
                                   " QTD_SEGUNDA_VIA\n"
                                 : "\n") +
         "  FROM (SELECT l.NUMERO_CAIXA, l.ID_LOTE_ENTRADA, pr.DESCRICAO DESCRICAO_PRODUTO,\n"
         "               pr.CODIGO_PRODUTO, l.SEQUENCIAL_PRODUTO, l.DATA_IMPRESSA DATA_PRODUCAO,\n"
         "               l.DATA_VALIDADE, l.PESO, l.PESO + NVL(l.TARA_TOTAL, 0) PESO_BRUTO,\n"
         "               l.EXPEDIDO, l.CANCELADO, l.DATA_MOVIMENTACAO_SAIDA, "
         "l.ID_ITEM_PEDIDO_LOTE,\n"
         "               l.ID_PARAMETRO_LOTE, l.ID_ENDERECO_ALMOXARIFADO,\n"
         "               l.ID_TABELA_PCP ID_ORDEM_PRODUCAO, l.CODIGO_ALMOXARIFADO,\n"
         "               l.ID_ITEM_LOTE_DEVOLUCAO, l.LIBERADO, TRUNC(SYSDATE) DATA_CONSUMO,\n"
         "               ROW_NUMBER() OVER (PARTITION BY l.NUMERO_CAIXA\n"
         "                                  ORDER BY l.DATA_ETIQUETA DESC) REGISTRO,\n"
         "               l.ID_ORDEM_VENDA, l.NUMERO_LOTE, pr.TIPO_CLASSIFICACAO,\n"
         "               pr.APURACAO_QUANTIDADE_EXPEDIDA, l.QUANTIDADE, l.BLOQUEADO,\n"
         "               pr.PERMITE_PESO_PADRAO, pr.PESO_LIQUIDO, l.INCOMPLETA, l.ID_PALLET,\n"
         "               TRIM(TO_CHAR(l.PESO, '999999990D999') || ' Kg') PESO_STR\n"
         "          FROM zenda_pcp.lote_entrada l, zenda_ven.produto pr\n"
         "         WHERE " +
         std::string(selecao) +
         "\n"
         "           AND pr.sequencial_produto(+) = l.sequencial_produto) x\n"
         " WHERE x.REGISTRO = 1\n"
         " ORDER BY x.NUMERO_CAIXA";
}

// A box label scanned on an order, with its reprint count.
const frame::QueryDef& tEtiquetaCCO = producao::queries().add({
    .name = "tEtiquetaCCO",
    .sql = etiqueta_cco_sql("l.numero_caixa = :CODBAR AND l.id_tabela_pcp = :OP", true),
});

// The outputs quartered from the source label's lots.
const frame::QueryDef& tEtiquetaEstornoCCO = producao::queries().add({
    .name = "tEtiquetaEstornoCCO",
    .sql = etiqueta_cco_sql(
        "l.id_lote_entrada IN (SELECT q.id_lote_entrada\n"
        "                                          FROM zenda_pcp.quarteio q, "
        "zenda_pcp.lote_entrada o\n"
        "                                         WHERE o.numero_caixa = :CODBAR\n"
        "                                           AND q.id_lote_anterior = o.id_lote_entrada)",
        false),
});

// Binds the line, process and day used by every query built on ordens_ativas_sql; a process of 0
// matches any process through the DECODE, including orders whose process is null.
void seleciona_ordens(frame::Query& q, const std::string& linha, const std::string& processo,
                      const std::string& data, const frame::RegionalSettings& regional) {
  q.set_param("ID_LINHA_PRODUCAO", db::Value(producao::inteiro(linha)));
  q.set_param("ID_PROCESSO", db::Value(producao::inteiro(processo)));
  // The day is read as a date under the caller's regional settings.
  q.set_param("DATA_DESOSSA", db::Value(frame::date_argument(data, regional)));
}

}  // namespace

// One grouped row per active cut-mix order of the line and day.
frame::ResultList TProducao::GetProducaoCCO(const std::string& id_linha_producao,
                                            const std::string& id_processo,
                                            const std::string& data_producao) {
  frame::Query& q = query(tProducaoCCO);
  seleciona_ordens(q, id_linha_producao, id_processo, data_producao, context_.settings.regional);
  return frame::ResultList::of(q);
}

// The rows of one active order restricted to one product; the code is bound as a decimal read
// under the regional settings and matched against TO_NUMBER of the product code.
frame::ResultList TProducao::GetProducaoCCOProdutos(const std::string& id_linha_producao,
                                                    const std::string& id_processo,
                                                    const std::string& id_op,
                                                    const std::string& codigo_produto,
                                                    const std::string& data_producao) {
  frame::Query& q = query(tProducaoCCOProdutos);
  seleciona_ordens(q, id_linha_producao, id_processo, data_producao, context_.settings.regional);
  q.set_param("ID_TABELA_PCP", db::Value(producao::inteiro(id_op)));
  q.set_param_text("CODIGO_PRODUTO", codigo_produto, db::DataType::Decimal,
                   context_.settings.regional);
  return frame::ResultList::of(q);
}

// Active orders of any line type for the day, with packing lines limited to their 'R' operations.
frame::ResultList TProducao::GetProgramacaoEntrada(const std::string& id_linha_producao,
                                                   const std::string& id_processo,
                                                   const std::string& data_producao) {
  frame::Query& q = query(tProgramacaoEntrada);
  seleciona_ordens(q, id_linha_producao, id_processo, data_producao, context_.settings.regional);
  return frame::ResultList::of(q);
}

// Only the order and line are bound; the line also acts as a filter, so an order from another line
// yields nothing.
frame::ResultList TProducao::GetProducaoCCOResumo(const std::string& id_linha_producao,
                                                  const std::string& id_op) {
  frame::Query& q = query(tProducaoCCOResumo);
  q.set_param("ID_LINHA_PRODUCAO", db::Value(producao::inteiro(id_linha_producao)));
  q.set_param("ID_TABELA_PCP", db::Value(producao::inteiro(id_op)));
  return frame::ResultList::of(q);
}

// Both values are bound as the text received, with no integer conversion of the order.
frame::ResultList TProducao::GetEtiquetaCCO(const std::string& op, const std::string& codbar) {
  frame::Query& q = query(tEtiquetaCCO);
  q.set_param("OP", db::Value(op));
  q.set_param("CODBAR", db::Value(codbar));
  return frame::ResultList::of(q);
}

// Lists the outputs quartered from the lots of the scanned source box, with no reprint count.
frame::ResultList TProducao::GetEtiquetaEstornoCCO(const std::string& codbar) {
  frame::Query& q = query(tEtiquetaEstornoCCO);
  q.set_param("CODBAR", db::Value(codbar));
  return frame::ResultList::of(q);
}

// Reverses the cut-mix output of one source lot in one transaction: the
// quartering records naming it as source, their output lots and its deboning
// weighings. An output that has left the stock (shipped, cancelled, loaded)
// or that a weighing consumed refuses the whole reversal.
void TProducao::estornaProducaoCCO(const std::string& codigo_empresa, double id_lote_origem) {
  // Every step below runs on this one connection, inside the transaction started next.
  db::Connection& db = connection_.get();
  // The double is truncated toward zero to an integer id (1234.9 becomes 1234) and bound for every
  // statement below.
  const db::Value origem(static_cast<std::int64_t>(id_lote_origem));
  // Any failure, including the refusals thrown inside this block, rolls back everything done so
  // far and surfaces as a frame::Error.
  try {
    db.start_transaction();
    // The connected database user (USER) must be allowed the company, otherwise nothing is
    // changed.
    if (db.query("SELECT 1 FROM zenda.empresas_permitidas t\n"
                 " WHERE t.usuario = USER AND t.codigo_empresa = :CODIGO_EMPRESA",
                 {{"CODIGO_EMPRESA", db::Value(codigo_empresa)}})
            .rows.empty())
      throw frame::Error("Empresa ( " + codigo_empresa +
                         " ) não permitida para o usuário conectado!");
    // Sets the company on the session through the package before any row is read or deleted.
    db.execute("BEGIN ZENDA.PKG_ZENDA.SET_EMPRESA(:P_CODIGO_EMPRESA); END;",
               {{"P_CODIGO_EMPRESA", db::Value(codigo_empresa)}});
    // Looks for outputs of this source that are shipped, cancelled, attached to an order item, or
    // already consumed by a deboning weighing; any one of them blocks the whole reversal.
    const db::ResultSet presos = db.query(
        "SELECT l.NUMERO_CAIXA FROM zenda_pcp.quarteio q, zenda_pcp.lote_entrada l\n"
        " WHERE q.id_lote_anterior = :ID_LOTE\n"
        "   AND l.id_lote_entrada = q.id_lote_entrada\n"
        "   AND (NVL(l.expedido, 0) <> 0 OR NVL(l.cancelado, 0) <> 0\n"
        "        OR l.id_item_pedido_lote IS NOT NULL\n"
        "        OR EXISTS (SELECT 1 FROM zenda_pec.pesagem_desossa pd\n"
        "                    WHERE pd.id_lote_entrada = l.id_lote_entrada))",
        {{"ID_LOTE", origem}});
    // Only the first blocking box number is reported in the message.
    if (!presos.rows.empty())
      throw frame::Error("Estorno não permitido: a etiqueta " + presos.rows[0][0].as_text() +
                         " já foi expedida, cancelada ou consumida!");
    // The outputs must be deleted while the quarteio rows still exist, because this subquery finds
    // them through quarteio; deleting quarteio first would leave the outputs in place.
    db.execute(
        "DELETE FROM zenda_pcp.lote_entrada\n"
        " WHERE id_lote_entrada IN (SELECT q.id_lote_entrada FROM zenda_pcp.quarteio q\n"
        "                            WHERE q.id_lote_anterior = :ID_LOTE)",
        {{"ID_LOTE", origem}});
    // Then the quartering records that name this lot as their source.
    db.execute("DELETE FROM zenda_pcp.quarteio WHERE id_lote_anterior = :ID_LOTE",
               {{"ID_LOTE", origem}});
    // Finally the deboning weighings of the source lot itself.
    db.execute("DELETE FROM zenda_pec.pesagem_desossa WHERE id_lote_entrada = :ID_LOTE",
               {{"ID_LOTE", origem}});
    // The changes become visible only here, all together.
    db.commit();
  } catch (const std::exception& e) {
    // Undoes the whole transaction before rethrowing, so a failed reversal changes nothing;
    // message_of keeps the original message.
    db.rollback_all();
    throw frame::Error(frame::message_of(e));
  }
}

}  // namespace services
