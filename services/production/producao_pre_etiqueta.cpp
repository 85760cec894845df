// TProducao: the pre-labels of the pre-weighing stations and the statements
// a weighing reads them with (the latest pre-labels of an order, the current
// separation lot), plus their lookups, reversal and second copies.
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/regional.h"
#include "services/production/t_producao.h"

namespace services {

namespace producao {

using db::DataType;
using frame::FieldDef;

namespace {
// A column that is written back. A key column also identifies the row in the WHERE clause of the
// write.
FieldDef stored(const char* name, DataType type, bool key = false) {
  return FieldDef{.name = name, .type = type, .in_key = key, .in_where = key, .in_update = true};
}
// A column with base false is read and shown but never written. The test's edited
// TOTAL_PESO_LIQUIDO of 999 shows this.
FieldDef computed(const char* name, DataType type) {
  return FieldDef{.name = name, .type = type, .base = false};
}
}  // namespace

// The pre-labels of one day and their lots, newest first. The day is a range
// over the creation time, so the day's pre-labels are found through an index
// on DATA_CRIACAO.
std::string pre_etiquetas_do_dia(const std::string& filtro) {
  // filtro is pasted between the joins and the date range, so it must begin with "   AND" and end
  // with a newline. Callers pass a date with no time, so :DATA_PRODUCAO + 1 ends the range at the
  // next midnight. For example, the range runs from day 1 at 00:00 up to, but not including, day 2
  // at 00:00.
  return std::string(
             "  FROM zenda_pcp.pre_etiqueta T, zenda_pcp.lote_separacao S,\n"
             "       zenda_pcp.item_tabela_pcp IT, zenda_ven.ordem_venda OV,\n"
             "       zenda_pec.destino_abate D, zenda_ven.produto PR\n"
             " WHERE S.ID_LOTE_SEPARACAO = T.ID_LOTE_SEPARACAO\n"
             "   AND IT.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
             "   AND IT.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO\n"
             "   AND OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA\n"
             "   AND D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
             "   AND PR.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO\n") +
         filtro +
         "   AND T.DATA_CRIACAO >= :DATA_PRODUCAO AND T.DATA_CRIACAO < :DATA_PRODUCAO + 1\n"
         " ORDER BY S.SEQUENCIA_LOTE DESC, T.SEQUENCIA_ETIQUETA DESC";
}

// The pre-labels of one day with their lot's running figures.
std::string pre_etiquetas_sql(const std::string& filtro) {
  // The window figures are computed after the WHERE clause, so they cover only the rows the filter
  // kept in each lot. MEDIA_PESO_LIQUIDO is the lot's sum divided by its row count, rounded to 2
  // places: weights 4 and 5 give 4.5. ETIQUETA is the product code padded to 9 digits followed by
  // the pre-label id padded to 10 digits.
  return std::string(
             "SELECT T.ID_PRE_ETIQUETA, T.USUARIO_CRIACAO, T.DATA_CRIACAO, T.SEQUENCIAL_PRODUTO,\n"
             "       T.ID_FAMILIA_RENDIMENTO, T.ID_LINHA_PRODUCAO, T.ID_TABELA_PCP, "
             "T.PESO_LIQUIDO,\n"
             "       T.TARA, T.PECAS, T.ID_LOTE_SEPARACAO, T.SEQUENCIA_ETIQUETA, T.AMOSTRA,\n"
             "       T.AMOSTRA_AUTOMATICA, T.USER_SEPARACAO_AMOSTRA, T.DATA_SEPARACAO_AMOSTRA,\n"
             "       T.DATA_COLETA_AMOSTRA, T.USUARIO_COLETA_AMOSTRA, T.DATA_CANCELAMENTO_COLETA,\n"
             "       T.USER_CANCELAMENTO_COLETA,\n"
             "       SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) "
             "TOTAL_PESO_LIQUIDO,\n"
             "       MAX(T.SEQUENCIA_ETIQUETA) OVER (PARTITION BY S.ID_LOTE_SEPARACAO)"
             " ULTIMA_SEQUENCIA,\n"
             "       DECODE(T.AMOSTRA, 'S', 'Pesagem Selecionada para Amostra', '')"
             " DESCRICAO_AMOSTRA,\n"
             "       SUM(T.AMOSTRA_AUTOMATICA) OVER (PARTITION BY S.ID_LOTE_SEPARACAO)"
             " TOTAL_AMOSTRA_AUTOMATICA,\n"
             "       ZENDA_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(S.DATA_LOTE, PR.CODIGO_PRODUTO,"
             " S.SEQUENCIA_LOTE, D.FORMATACAO_LOTE) ETIQUETA_LOTE,\n"
             "       D.QTDE_MAXIMA_KG_LOTE, D.QTDE_CAIXA_COLETA_LOTE, PR.CODIGO_PRODUTO,\n"
             "       PR.DESCRICAO DESCRICAO_PRODUTO, TO_CHAR(T.DATA_CRIACAO, 'HH24:MI') "
             "HORA_CRIACAO,\n"
             "       LPAD(PR.CODIGO_PRODUTO, 9, '0') || LPAD(T.ID_PRE_ETIQUETA, 10, '0') "
             "ETIQUETA,\n"
             "       S.DATA_LOTE, T.USUARIO_SEGUNDA_VIA, T.DATA_SEGUNDA_VIA,\n"
             "       ROUND(SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) /\n"
             "             COUNT(1) OVER (PARTITION BY S.ID_LOTE_SEPARACAO), 2) "
             "MEDIA_PESO_LIQUIDO,\n"
             "       T.ULTIMA_ETIQUETA_LOTE\n") +
         pre_etiquetas_do_dia(filtro);
}

// Lists the columns in the same order as the SELECT in pre_etiquetas_sql. ID_PRE_ETIQUETA is the
// only key. Lot figures, product data, labels and DATA_LOTE are computed and never written.
std::vector<frame::FieldDef> pre_etiqueta_fields() {
  return {
      stored("ID_PRE_ETIQUETA", DataType::Integer, true),
      stored("USUARIO_CRIACAO", DataType::Text),
      stored("DATA_CRIACAO", DataType::DateTime),
      stored("SEQUENCIAL_PRODUTO", DataType::Integer),
      stored("ID_FAMILIA_RENDIMENTO", DataType::Integer),
      stored("ID_LINHA_PRODUCAO", DataType::Integer),
      stored("ID_TABELA_PCP", DataType::Integer),
      stored("PESO_LIQUIDO", DataType::Decimal),
      stored("TARA", DataType::Decimal),
      stored("PECAS", DataType::Integer),
      stored("ID_LOTE_SEPARACAO", DataType::Integer),
      stored("SEQUENCIA_ETIQUETA", DataType::Integer),
      stored("AMOSTRA", DataType::Text),
      stored("AMOSTRA_AUTOMATICA", DataType::Text),
      stored("USER_SEPARACAO_AMOSTRA", DataType::Text),
      stored("DATA_SEPARACAO_AMOSTRA", DataType::DateTime),
      stored("DATA_COLETA_AMOSTRA", DataType::DateTime),
      stored("USUARIO_COLETA_AMOSTRA", DataType::Text),
      stored("DATA_CANCELAMENTO_COLETA", DataType::DateTime),
      stored("USER_CANCELAMENTO_COLETA", DataType::Text),
      computed("TOTAL_PESO_LIQUIDO", DataType::Decimal),
      computed("ULTIMA_SEQUENCIA", DataType::Integer),
      computed("DESCRICAO_AMOSTRA", DataType::Text),
      computed("TOTAL_AMOSTRA_AUTOMATICA", DataType::Integer),
      computed("ETIQUETA_LOTE", DataType::Text),
      computed("QTDE_MAXIMA_KG_LOTE", DataType::Decimal),
      computed("QTDE_CAIXA_COLETA_LOTE", DataType::Integer),
      computed("CODIGO_PRODUTO", DataType::Text),
      computed("DESCRICAO_PRODUTO", DataType::Text),
      computed("HORA_CRIACAO", DataType::Text),
      computed("ETIQUETA", DataType::Text),
      computed("DATA_LOTE", DataType::DateTime),
      stored("USUARIO_SEGUNDA_VIA", DataType::Text),
      stored("DATA_SEGUNDA_VIA", DataType::DateTime),
      computed("MEDIA_PESO_LIQUIDO", DataType::Decimal),
      stored("ULTIMA_ETIQUETA_LOTE", DataType::Integer),
  };
}

// Pre-labels filtered as terminals ask: 0 in any of the three means any.
const frame::QueryDef& tPreEtiqueta = queries().add({
    .name = "tPreEtiqueta",
    .sql = pre_etiquetas_sql(
        "   AND T.SEQUENCIAL_PRODUTO = DECODE(:SEQUENCIAL_PRODUTO, 0, T.SEQUENCIAL_PRODUTO,"
        " :SEQUENCIAL_PRODUTO)\n"
        "   AND T.ID_PRE_ETIQUETA = DECODE(:ID_PRE_ETIQUETA, 0, T.ID_PRE_ETIQUETA,"
        " :ID_PRE_ETIQUETA)\n"
        "   AND T.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP, 0, T.ID_TABELA_PCP, :ID_TABELA_PCP)\n"),
    .fields = pre_etiqueta_fields(),
    .update_table = "ZENDA_PCP.PRE_ETIQUETA",
});

// The same rows for one order and product, the weighing's own read: plain
// equalities, so the order's pre-labels of the day come straight from the
// index on (ID_TABELA_PCP, SEQUENCIAL_PRODUTO, DATA_CRIACAO).
const frame::QueryDef& tPreEtiquetaOrdemProduto = queries().add({
    .name = "tPreEtiquetaOrdemProduto",
    .sql = pre_etiquetas_sql("   AND T.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                             "   AND T.ID_TABELA_PCP = :ID_TABELA_PCP\n"),
    .fields = pre_etiqueta_fields(),
    .update_table = "ZENDA_PCP.PRE_ETIQUETA",
});

// The newest of those rows for one order and product, with only what a
// weighing decides by: its lot's running figures (the same expressions as
// above) and when it was weighed. A weighing reads it while it holds the
// database's write turn, so it skips the columns only the answer shows.
const frame::QueryDef& tUltimaPreEtiquetaOrdemProduto = queries().add({
    .name = "tUltimaPreEtiquetaOrdemProduto",
    .sql = "SELECT X.DATA_CRIACAO, X.TOTAL_PESO_LIQUIDO, X.ULTIMA_SEQUENCIA,\n"
           "       X.TOTAL_AMOSTRA_AUTOMATICA, X.MEDIA_PESO_LIQUIDO\n"
           "  FROM (SELECT T.DATA_CRIACAO,\n"
           "               SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO)"
           " TOTAL_PESO_LIQUIDO,\n"
           "               MAX(T.SEQUENCIA_ETIQUETA) OVER (PARTITION BY S.ID_LOTE_SEPARACAO)"
           " ULTIMA_SEQUENCIA,\n"
           "               SUM(T.AMOSTRA_AUTOMATICA) OVER (PARTITION BY S.ID_LOTE_SEPARACAO)"
           " TOTAL_AMOSTRA_AUTOMATICA,\n"
           "               ROUND(SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) /\n"
           "                     COUNT(1) OVER (PARTITION BY S.ID_LOTE_SEPARACAO), 2)"
           " MEDIA_PESO_LIQUIDO\n" +
           pre_etiquetas_do_dia("   AND T.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                                "   AND T.ID_TABELA_PCP = :ID_TABELA_PCP\n") +
           ") X\n"
           " WHERE ROWNUM = 1",
    .fields = {computed("DATA_CRIACAO", DataType::DateTime),
               computed("TOTAL_PESO_LIQUIDO", DataType::Decimal),
               computed("ULTIMA_SEQUENCIA", DataType::Integer),
               computed("TOTAL_AMOSTRA_AUTOMATICA", DataType::Integer),
               computed("MEDIA_PESO_LIQUIDO", DataType::Decimal)},
});

// The current lot of a product and date (the highest id), or the lot named.
const frame::QueryDef& tLoteSeparacao = queries().add({
    .name = "tLoteSeparacao",
    .sql = "SELECT L.ID_LOTE_SEPARACAO, L.CODIGO_EMPRESA, L.DATA_LOTE, L.SEQUENCIAL_PRODUTO,\n"
           "       L.SEQUENCIA_LOTE, L.PESO_LIMITE_LOTE, L.DATA_ALTERACAO_PESO,\n"
           "       L.USUARIO_ALTERACAO_PESO, L.PESO_PRODUZIDO, L.TOTAL_AMOSTRAS, L.SITUACAO\n"
           "  FROM zenda_pcp.lote_separacao L\n"
           " WHERE L.ID_LOTE_SEPARACAO = (SELECT MAX(X.ID_LOTE_SEPARACAO)\n"
           "                                FROM zenda_pcp.lote_separacao X\n"
           "                               WHERE X.DATA_LOTE = :DATA_PRODUCAO\n"
           "                                 AND X.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)\n"
           "   AND :ID_LOTE_SEPARACAO = 0\n"
           "UNION ALL\n"
           "SELECT L.ID_LOTE_SEPARACAO, L.CODIGO_EMPRESA, L.DATA_LOTE, L.SEQUENCIAL_PRODUTO,\n"
           "       L.SEQUENCIA_LOTE, L.PESO_LIMITE_LOTE, L.DATA_ALTERACAO_PESO,\n"
           "       L.USUARIO_ALTERACAO_PESO, L.PESO_PRODUZIDO, L.TOTAL_AMOSTRAS, L.SITUACAO\n"
           "  FROM zenda_pcp.lote_separacao L\n"
           " WHERE L.ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO",
});

}  // namespace producao

namespace {

using producao::tLoteSeparacao;
using producao::tPreEtiqueta;

// The windows use OVER (), so the totals and the last sequence cover every returned row of the
// order, across lots. There is no day range.
const frame::QueryDef& tPreEtiquetaOP = producao::queries().add({
    .name = "tPreEtiquetaOP",
    .sql =
        "SELECT T.ID_PRE_ETIQUETA, T.USUARIO_CRIACAO, T.DATA_CRIACAO, T.SEQUENCIAL_PRODUTO,\n"
        "       T.ID_FAMILIA_RENDIMENTO, T.ID_LINHA_PRODUCAO, T.ID_TABELA_PCP, T.PESO_LIQUIDO,\n"
        "       T.TARA, T.PECAS, T.ID_LOTE_SEPARACAO, T.SEQUENCIA_ETIQUETA, T.AMOSTRA,\n"
        "       T.AMOSTRA_AUTOMATICA, T.USER_SEPARACAO_AMOSTRA, T.DATA_SEPARACAO_AMOSTRA,\n"
        "       T.DATA_COLETA_AMOSTRA, T.USUARIO_COLETA_AMOSTRA, T.DATA_CANCELAMENTO_COLETA,\n"
        "       T.USER_CANCELAMENTO_COLETA,\n"
        "       SUM(T.PESO_LIQUIDO) OVER () TOTAL_PESO_LIQUIDO,\n"
        "       MAX(T.SEQUENCIA_ETIQUETA) OVER () ULTIMA_SEQUENCIA,\n"
        "       DECODE(T.AMOSTRA, 'S', 'Pesagem Selecionada para Amostra', '')"
        " DESCRICAO_AMOSTRA,\n"
        "       SUM(T.AMOSTRA_AUTOMATICA) OVER () TOTAL_AMOSTRA_AUTOMATICA,\n"
        "       ZENDA_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(S.DATA_LOTE, PR.CODIGO_PRODUTO,"
        " S.SEQUENCIA_LOTE, D.FORMATACAO_LOTE) ETIQUETA_LOTE,\n"
        "       D.QTDE_MAXIMA_KG_LOTE, D.QTDE_CAIXA_COLETA_LOTE, PR.CODIGO_PRODUTO,\n"
        "       PR.DESCRICAO DESCRICAO_PRODUTO, TO_CHAR(T.DATA_CRIACAO, 'HH24:MI') HORA_CRIACAO,\n"
        "       LPAD(PR.CODIGO_PRODUTO, 9, '0') || LPAD(T.ID_PRE_ETIQUETA, 10, '0') ETIQUETA\n"
        "  FROM zenda_pcp.pre_etiqueta T, zenda_pcp.lote_separacao S,\n"
        "       zenda_pcp.item_tabela_pcp IT, zenda_ven.ordem_venda OV,\n"
        "       zenda_pec.destino_abate D, zenda_ven.produto PR\n"
        " WHERE S.ID_LOTE_SEPARACAO = T.ID_LOTE_SEPARACAO\n"
        "   AND IT.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "   AND IT.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO\n"
        "   AND OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA\n"
        "   AND D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
        "   AND PR.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO\n"
        "   AND IT.ID_TABELA_PCP = :ID_TABELA_PCP\n"
        "   AND PR.SEQUENCIAL_PRODUTO = DECODE(:SEQUENCIAL_PRODUTO, PR.SEQUENCIAL_PRODUTO,"
        " :SEQUENCIAL_PRODUTO)\n"
        " ORDER BY S.SEQUENCIA_LOTE DESC, T.SEQUENCIA_ETIQUETA DESC",
});

// Finds the entry lot and box tied to a pre-label through producao_automatica. It returns no rows
// when no link exists.
const frame::QueryDef& tLoteEntradaPreEtiqueta = producao::queries().add({
    .name = "tLoteEntradaPreEtiqueta",
    .sql = "SELECT L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA\n"
           "  FROM zenda_pcp.producao_automatica P, zenda_pcp.lote_entrada L\n"
           " WHERE P.ID_PRE_ETIQUETA = :ID_PRE_ETIQUETA\n"
           "   AND L.ID_LOTE_ENTRADA = P.ID_LOTE_ENTRADA",
});

// NUMERO_CAIXA is the next sequence value padded to 8 digits, followed by the company code padded
// to 3 digits when imprime_empresa is 1. Sequence 42, company 7 and flag 1 give "00000042007".
// Each open takes a new sequence value.
const frame::QueryDef& tNumeroCaixa = producao::queries().add({
    .name = "tNumeroCaixa",
    .sql = "SELECT TRIM(TO_CHAR(zenda_pcp.sq_numero_caixa.NEXTVAL, 'fm00000000') ||\n"
           "       (SELECT DECODE(p.imprime_empresa, 1, TO_CHAR(:codigo_empresa, 'fm000'), '')\n"
           "          FROM zenda_pcp.parametro_numero_etiqueta p\n"
           "         WHERE p.codigo_empresa = :codigo_empresa)) NUMERO_CAIXA\n"
           "  FROM DUAL",
});

}  // namespace

namespace producao {

// Second copies of a box label; terminals also post them in ApplyChanges.
const frame::QueryDef& tInsereSegundaViaEtiqueta = queries().add({
    .name = "tInsereSegundaViaEtiqueta",
    .sql = "SELECT S.ID_LOTE_ENTRADA, S.ID_MOTIVO_SEGUNDA_VIA, S.DATA_EMISSAO,\n"
           "       S.USUARIO_EMISSAO, S.ID_LOTE_SEGUNDA_VIA, S.ESTACAO\n"
           "  FROM zenda_pcp.segunda_via S\n"
           " WHERE S.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA",
});

frame::Query& abre_pre_etiquetas(frame::ServiceModule& module, db::Value pre_etiqueta,
                                 db::Value produto, db::Value ordem, db::DateTime dia) {
  // Null and 0 both mean the value was not given.
  const auto zero = [](const db::Value& v) { return v.is_null() || v.as_double() == 0; };
  // The plain-equality query is used only when no pre-label is named and both product and order
  // are given. (0, 12, 4000) takes that path. (55, 0, 0) and (0, 12, 0) go to tPreEtiqueta, where
  // 0 matches any value.
  const bool da_ordem = zero(pre_etiqueta) && !zero(produto) && !zero(ordem);
  frame::Query& q = module.query(da_ordem ? tPreEtiquetaOrdemProduto : tPreEtiqueta);
  // Closed first so that the open below runs again with the new parameters.
  q.close();
  // tPreEtiquetaOrdemProduto has no :ID_PRE_ETIQUETA parameter, so it is set only for
  // tPreEtiqueta.
  if (!da_ordem) q.set_param("ID_PRE_ETIQUETA", std::move(pre_etiqueta));
  q.set_param("SEQUENCIAL_PRODUTO", std::move(produto));
  q.set_param("ID_TABELA_PCP", std::move(ordem));
  // The time is dropped so the day range starts at midnight.
  q.set_param("DATA_PRODUCAO", db::Value(dia.date_only()));
  q.open();
  return q;
}

// Opens the one newest row of the day for an order and product, which is the latest label of the
// highest lot sequence. The row carries that lot's running figures, and the result is empty when
// nothing was weighed that day.
frame::Query& abre_ultima_pre_etiqueta(frame::ServiceModule& module, db::Value produto,
                                       db::Value ordem, db::DateTime dia) {
  frame::Query& q = module.query(tUltimaPreEtiquetaOrdemProduto);
  q.close();
  q.set_param("SEQUENCIAL_PRODUTO", std::move(produto));
  q.set_param("ID_TABELA_PCP", std::move(ordem));
  q.set_param("DATA_PRODUCAO", db::Value(dia.date_only()));
  q.open();
  return q;
}

}  // namespace producao

// A positive pre-label id looks up that label alone, with product and order passed as 0 (any).
// Otherwise product and order select the day's rows.
frame::ResultList TProducao::GetPreEtiqueta(double pre_etiqueta_id, double produto_id,
                                            double id_ordem_producao,
                                            const std::string& data_producao) {
  // An empty or unreadable date means today.
  db::DateTime dia = db::DateTime::now();
  // The date is read with the server's regional settings. When it cannot be parsed, dia stays at
  // now, and the date-only step still selects today's range.
  if (auto d = frame::parse_date(data_producao, context_.settings.regional)) dia = *d;
  frame::Query& q =
      pre_etiqueta_id > 0
          ? producao::abre_pre_etiquetas(*this, frame::identifier_value(pre_etiqueta_id), 0, 0, dia)
          : producao::abre_pre_etiquetas(*this, 0, frame::identifier_value(produto_id),
                                         frame::identifier_value(id_ordem_producao), dia);
  frame::ResultList result;
  result.add("tPreEtiqueta", q);
  return result;
}

frame::ResultList TProducao::GetPreEtiquetaOP(double ordem_producao_id, double produto_id) {
  frame::Query& q = query(tPreEtiquetaOP);
  q.set_param("ID_TABELA_PCP", frame::identifier_value(ordem_producao_id));
  q.set_param("SEQUENCIAL_PRODUTO", frame::identifier_value(produto_id));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetLoteentradaPreEtiqueta(double pre_etiqueta_id) {
  frame::Query& q = query(tLoteEntradaPreEtiqueta);
  q.set_param("ID_PRE_ETIQUETA", frame::identifier_value(pre_etiqueta_id));
  return frame::ResultList::of(q);
}

// Only a pre-label of today can be reversed; others are left as they are.
void TProducao::estornaPreEtiqueta(double id_pre_etiqueta) {
  // Reverses one pre-label inside a single transaction. It takes the weight off the lot, deletes
  // the label and, when the lot's weight reaches 0 or below, deletes the lot as well.
  db::Connection& db = connection_.get();
  try {
    db.start_transaction();
    // The lot's weight is read under the lot's lock so that a weighing of
    // another station cannot slip between the read and the write.
    frame::Query& t = producao::abre_pre_etiquetas(*this, frame::identifier_value(id_pre_etiqueta),
                                                   0, 0, db::DateTime::now());
    if (t.empty()) {
      db.commit();
      return;
    }
    const db::Value lote = t.value("ID_LOTE_SEPARACAO");
    const db::Value peso = t.value("PESO_LIQUIDO");
    // FOR UPDATE holds the lot row until commit or rollback. A concurrent write to the same lot
    // waits until then.
    db.query(
        "SELECT ID_LOTE_SEPARACAO FROM zenda_pcp.lote_separacao\n"
        " WHERE ID_LOTE_SEPARACAO = :ID FOR UPDATE",
        {{"ID", lote}});
    // With a nonzero id, the first branch of tLoteSeparacao is excluded by :ID_LOTE_SEPARACAO = 0,
    // so only the named lot can come back. The date and product parameters are then unused.
    frame::Query& l = query(tLoteSeparacao);
    l.set_param("ID_LOTE_SEPARACAO", lote);
    l.set_param("DATA_PRODUCAO", db::Value());
    l.set_param("SEQUENCIAL_PRODUTO", db::Value());
    l.open();
    // NVL treats a missing weight as 0. A lot at 10 that loses a pre-label of 4 is left at 6.
    if (!l.empty())
      db.execute(
          "UPDATE zenda_pcp.lote_separacao SET PESO_PRODUZIDO = NVL(PESO_PRODUZIDO, 0) - :PESO\n"
          " WHERE ID_LOTE_SEPARACAO = :ID",
          {{"PESO", peso}, {"ID", lote}});
    db.execute("DELETE FROM zenda_pcp.pre_etiqueta WHERE ID_PRE_ETIQUETA = :ID",
               {{"ID", frame::identifier_value(id_pre_etiqueta)}});
    // A lot whose weight drops to 0 or below is removed. A lot holding only one pre-label of 4
    // goes from 4 to 0 and is deleted.
    if (!l.empty())
      db.execute(
          "DELETE FROM zenda_pcp.lote_separacao\n"
          " WHERE ID_LOTE_SEPARACAO = :ID AND NVL(PESO_PRODUZIDO, 0) <= 0",
          {{"ID", lote}});
    db.commit();
  } catch (const std::exception& e) {
    // Every step above is undone. The failure is rethrown as a frame::Error that carries the
    // original message.
    db.rollback_all();
    throw frame::Error(frame::message_of(e));
  }
}

frame::ResultList TProducao::SetPreEtiquetaSegundaVia(double id_pre_etiqueta,
                                                      const std::string& usuario) {
  try {
    db::Connection& db = connection_.get();
    // As in the reversal, only a pre-label of today is found. Otherwise nothing is written and the
    // empty table is returned.
    frame::Query& t = producao::abre_pre_etiquetas(*this, frame::identifier_value(id_pre_etiqueta),
                                                   0, 0, db::DateTime::now());
    if (!t.empty()) {
      db.execute(
          "UPDATE zenda_pcp.pre_etiqueta SET USUARIO_SEGUNDA_VIA = :USUARIO,\n"
          "       DATA_SEGUNDA_VIA = SYSDATE WHERE ID_PRE_ETIQUETA = :ID",
          {{"USUARIO", db::Value(usuario)}, {"ID", frame::identifier_value(id_pre_etiqueta)}});
      // Opens the pre-label again with the same arguments, so the rows read afterwards carry the
      // second-copy user and date just written.
      producao::abre_pre_etiquetas(*this, frame::identifier_value(id_pre_etiqueta), 0, 0,
                                   db::DateTime::now());
    }
    frame::ResultList result;
    result.add("tPreEtiqueta", t);
    return result;
  } catch (const std::exception& e) {
    throw frame::Error(frame::message_of(e));
  }
}

frame::ResultList TProducao::GeraNovoNumeroCaixa(const std::string& codigo_empresa) {
  frame::Query& q = query(tNumeroCaixa);
  // The company code arrives as text and is converted to an integer for both uses of
  // :codigo_empresa.
  q.set_param("codigo_empresa", db::Value(producao::inteiro(codigo_empresa)));
  q.open();
  return frame::ResultList::of(q);
}

// Opens the second-copy table empty (copies of stock lot 0), for the
// terminal to append to.
frame::ResultList TProducao::GetSegundaViaEtiqueta(double /*id_lote_entrada*/) {
  // The id argument is ignored. The table comes back with its columns so a terminal can add rows
  // and post them under tInsereSegundaViaEtiqueta in ApplyChanges, as the posting test does.
  frame::Query& q = query(producao::tInsereSegundaViaEtiqueta);
  q.set_param("ID_LOTE_ENTRADA", db::Value(0));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::SetSegundaViaEtiqueta(double id_lote_entrada,
                                                   const std::string& usuario,
                                                   const std::string& estacao) {
  db::Connection& db = connection_.get();
  // Each copy has its own id: copies of one box by one operator and station
  // within a second are all kept, and the table holds the one just stored.
  const db::Value id =
      db.query("SELECT zenda_pcp.sq_segunda_via.NEXTVAL FROM DUAL").rows.at(0).at(0);
  // DATA_EMISSAO is the database's SYSDATE. The reason and second-copy lot columns are left unset.
  db.execute(
      "INSERT INTO zenda_pcp.segunda_via (ID_SEGUNDA_VIA, ID_LOTE_ENTRADA, DATA_EMISSAO,\n"
      "       USUARIO_EMISSAO, ESTACAO) VALUES (:ID_SEGUNDA_VIA, :ID_LOTE_ENTRADA, SYSDATE,\n"
      "       :USUARIO, :ESTACAO)",
      {{"ID_SEGUNDA_VIA", id},
       {"ID_LOTE_ENTRADA", frame::identifier_value(id_lote_entrada)},
       {"USUARIO", db::Value(usuario)},
       {"ESTACAO", db::Value(estacao)}});
  frame::Query& q = query(producao::tInsereSegundaViaEtiqueta);
  q.set_param("ID_LOTE_ENTRADA", frame::identifier_value(id_lote_entrada));
  // The extra condition narrows the answer to the copy just stored. Three calls for box 500 each
  // return one row, while three rows remain stored.
  q.add_condition("   AND S.ID_SEGUNDA_VIA = :ID_SEGUNDA_VIA");
  q.set_param("ID_SEGUNDA_VIA", id);
  return frame::ResultList::of(q);
}

}  // namespace services
