// TProducao: pre-weighing. Each box weighed at a pre-weighing station becomes
// a pre-label in a separation lot of its product and production date; the
// order's market destination sets the lot limit, the allowed pause and which
// boxes are quality samples.
#include <cfenv>
#include <cmath>
#include <cstdio>

#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/regional.h"
#include "frame/sequence_name.h"
#include "services/production/t_producao.h"

namespace services {

namespace {

// An order may be weighed when production control is off for its company, or
// when the order's hour history says it started and is running.
const char* const kIniciada =
    "CASE WHEN NVL((SELECT P.UTILIZA_CONTROLE_PRODUCAO FROM zenda_pcp.parametros P\n"
    "                WHERE P.CODIGO_EMPRESA = T.CODIGO_EMPRESA), 0) = 0 THEN 1\n"
    "     WHEN (SELECT P.UTILIZA_CONTROLE_PRODUCAO FROM zenda_pcp.parametros P\n"
    "            WHERE P.CODIGO_EMPRESA = T.CODIGO_EMPRESA) = 1\n"
    "      AND ZENDA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(T.ID_TABELA_PCP)"
    " = 'Iniciada'\n"
    "      AND ZENDA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(T.ID_TABELA_PCP)"
    " IN ('A', 'S') THEN 1\n"
    "     ELSE 0 END";

// Lists the orders of one production date that can be pre-weighed: active ('A'), cleared by
// kIniciada, and holding at least one active item whose product uses pre-weighing. A line id of 0
// makes the DECODE compare the line with itself, so 0 lists the orders of every line.
const frame::QueryDef& tOrdemProducaoPrePesagem = producao::queries().add({
    .name = "tOrdemProducaoPrePesagem",
    .sql = std::string("SELECT T.ID_TABELA_PCP, T.DESCRICAO, T.DATA_PROGRAMACAO\n"
                       "  FROM zenda_pcp.tabela_pcp T\n"
                       " WHERE T.ID_LINHA_PRODUCAO = DECODE(:ID_LINHA_PRODUCAO, 0,"
                       " T.ID_LINHA_PRODUCAO, :ID_LINHA_PRODUCAO)\n"
                       "   AND T.DATA_PROGRAMACAO = :DATA_PROGRAMACAO\n"
                       "   AND T.SITUACAO = 'A'\n"
                       "   AND ") +
           kIniciada +
           " = 1\n"
           "   AND EXISTS (SELECT 1 FROM zenda_pcp.item_tabela_pcp IT, zenda_ven.produto PR\n"
           "                WHERE IT.ID_TABELA_PCP = T.ID_TABELA_PCP AND IT.SITUACAO = 'A'\n"
           "                  AND PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
           "                  AND PR.UTILIZA_PRE_PESAGEM = 1)\n"
           " ORDER BY T.ID_TABELA_PCP",
});

// Returns one row for the order with its situation and the kIniciada flag as INICIADA (1 or 0). A
// null situation reads as 'P', so SetPreEtiquetaLote rejects it like any other non-'A' value.
const frame::QueryDef& tValidaOrdemProducaoPrePesagem = producao::queries().add({
    .name = "tValidaOrdemProducaoPrePesagem",
    .sql = std::string("SELECT NVL(T.SITUACAO, 'P') SITUACAO, ") + kIniciada +
           " INICIADA\n"
           "  FROM zenda_pcp.tabela_pcp T\n"
           " WHERE T.ID_TABELA_PCP = :ID_TABELA_PCP",
});

// Lists the order's items whose product uses pre-weighing, in item order. The outer join on the
// product line keeps products without a line, with ORIGEM null. EXIGE_ETIQUETA_INTERNA comes from
// the destination of the item's sales order and is null when no such order or destination exists.
const frame::QueryDef& tItemOrdemProducaoPrePesagem = producao::queries().add({
    .name = "tItemOrdemProducaoPrePesagem",
    .sql = "SELECT IT.ID_ITEM_TABELA_PCP, IT.ID_TABELA_PCP, IT.ID_IDIOMA, IT.ID_LAYOUT_EXP,\n"
           "       PR.CODIGO_PRODUTO, PR.DESCRICAO DESCRICAO_PRODUTO, PR.EMBALAGEM_INDIVIDUAL,\n"
           "       PR.EMBALAGEM_COLETIVA,\n"
           "       NVL(PR.EMBALAGEM_INDIVIDUAL, 0) + NVL(PR.EMBALAGEM_COLETIVA, 0)"
           " EMBALAGEM_PRIMARIA,\n"
           "       PR.PERMITE_PESO_PADRAO, PR.TIPO_PESO_PADRAO, PR.PESO_LIQUIDO, PR.PESO_BRUTO,\n"
           "       PR.SEQUENCIAL_PRODUTO, LI.ORIGEM, IT.ID_ORDEM_VENDA,\n"
           "       (SELECT D.EXIGE_ETIQUETA_INTERNA FROM zenda_ven.ordem_venda OV,\n"
           "               zenda_pec.destino_abate D\n"
           "         WHERE OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA\n"
           "           AND D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE) EXIGE_ETIQUETA_INTERNA,\n"
           "       PR.QUANTIDADE_EMBALAGEM\n"
           "  FROM zenda_pcp.item_tabela_pcp IT, zenda_ven.produto PR, zenda_ven.linha LI\n"
           " WHERE IT.ID_TABELA_PCP = :ID_TABELA_PCP\n"
           "   AND PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
           "   AND PR.UTILIZA_PRE_PESAGEM = 1\n"
           "   AND LI.SEQUENCIAL_LINHA(+) = PR.SEQUENCIAL_LINHA\n"
           " ORDER BY IT.ID_ITEM_TABELA_PCP",
});

const frame::QueryDef& tTara = producao::queries().add({
    .name = "tTara",
    .sql =
        "SELECT X.UTILIZA_EMBALAGEM_PLASTICA, X.PESO_EMBALAGEM_PLASTICA, X.PESO_EMBALAGEM,\n"
        "       X.QUANTIDADE_EMBALAGEM, X.EMBALAGEM_INDIVIDUAL, X.EMBALAGEM_COLETIVA,\n"
        "       X.TARA_EMBALAGEM_PRG, X.TARA_EMBALAGEM, X.TARA_TOTAL,\n"
        "       DECODE(X.UTILIZA_EMBALAGEM_PLASTICA, 1, X.PESO_EMBALAGEM - X.TARA_EMBALAGEM, 0)"
        " DIFERENCA_PESO_EMB,\n"
        "       X.TARA_CARRETILHA, X.TARA_GANCHEIRA,\n"
        "       CASE WHEN X.TARA_EMBALAGEM_PRG > 0 THEN X.TARA_EMBALAGEM_PRG"
        " ELSE X.TARA_TOTAL END\n"
        "         - DECODE(X.UTILIZA_EMBALAGEM_PLASTICA, 1, X.PESO_EMBALAGEM - X.TARA_EMBALAGEM,"
        " 0)\n"
        "         + X.TARA_CARRETILHA + X.TARA_GANCHEIRA TARA,\n"
        "       X.EMBALAGEM_INDIVIDUAL * X.PECAS + X.EMBALAGEM_COLETIVA EMBALAGEM_PRIMARIA\n"
        "  FROM (SELECT NVL(E.UTILIZA_EMBALAGEM_PLASTICA, 0) UTILIZA_EMBALAGEM_PLASTICA,\n"
        "               NVL(E.PESO_EMBALAGEM_PLASTICA, 0) PESO_EMBALAGEM_PLASTICA,\n"
        "               NVL(DECODE(NVL(IT.TARA_ORDEM_PRODUCAO, 0), 0, E.PESO,"
        " IT.TARA_ORDEM_PRODUCAO), 0) PESO_EMBALAGEM,\n"
        "               NVL(P.QUANTIDADE_EMBALAGEM, 0) QUANTIDADE_EMBALAGEM,\n"
        "               NVL(P.EMBALAGEM_INDIVIDUAL, 0) EMBALAGEM_INDIVIDUAL,\n"
        "               NVL(P.EMBALAGEM_COLETIVA, 0) EMBALAGEM_COLETIVA,\n"
        "               NVL(IT.TARA_EMBALAGEM, 0) + NVL(IT.TARA_ORDEM_PRODUCAO, 0)"
        " TARA_EMBALAGEM_PRG,\n"
        "               NVL(IT.TARA_EMBALAGEM, zenda_ven.peso_bruto_produto(P.SEQUENCIAL_PRODUTO,"
        " 0, NVL(:P_QTD_PC, 1), 1, IT.TARA_ORDEM_PRODUCAO)\n"
        "                 - NVL(DECODE(NVL(IT.TARA_ORDEM_PRODUCAO, 0), 0, E.PESO,"
        " IT.TARA_ORDEM_PRODUCAO), 0)) TARA_EMBALAGEM,\n"
        "               zenda_ven.peso_bruto_produto(P.SEQUENCIAL_PRODUTO, 0, NVL(:P_QTD_PC, 1),"
        " 1, 0) TARA_TOTAL,\n"
        "               CASE WHEN P.TIPO_CLASSIFICACAO = 'CCO' THEN\n"
        "                 CASE WHEN NVL(P.TARA_CARRETILHA, 0) > 0 THEN P.TARA_CARRETILHA\n"
        "                      ELSE NVL((SELECT PA.TARA_CARRETILHA FROM zenda_pcp.parametros PA\n"
        "                                 WHERE PA.CODIGO_EMPRESA = :CODIGO_EMPRESA), 0) END\n"
        "               ELSE 0 END TARA_CARRETILHA,\n"
        "               CASE WHEN P.TIPO_CLASSIFICACAO = 'CCO' AND P.UTILIZA_GANCHEIRA = 1 THEN\n"
        "                 CASE WHEN NVL(P.TARA_GANCHEIRA, 0) > 0 THEN P.TARA_GANCHEIRA\n"
        "                      ELSE NVL((SELECT PA.TARA_GANCHEIRA FROM zenda_pcp.parametros PA\n"
        "                                 WHERE PA.CODIGO_EMPRESA = :CODIGO_EMPRESA), 0) END\n"
        "               ELSE 0 END TARA_GANCHEIRA,\n"
        "               NVL(:P_QTD_PC, 1) PECAS\n"
        "          FROM zenda_ven.produto P, zenda_pcp.item_tabela_pcp IT, zenda_ven.embalagem E\n"
        "         WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
        "           AND IT.SEQUENCIAL_PRODUTO(+) = P.SEQUENCIAL_PRODUTO\n"
        "           AND IT.ID_ITEM_TABELA_PCP(+) = :ID_ITEM_TABELA_PCP\n"
        "           AND E.ID_EMBALAGEM(+) = P.ID_EMBALAGEM) X",
});

// Lot rules of the order item's market destination.
const frame::QueryDef& tDestinoOP = producao::queries().add({
    .name = "tDestinoOP",
    .sql = "SELECT D.ID_DESTINO_ABATE, D.SIGLA, NVL(D.UTILIZA_SEPARACAO_LOTE, 0)"
           " UTILIZA_SEPARACAO_LOTE,\n"
           "       D.QTDE_MAXIMA_KG_LOTE, D.FORMATACAO_LOTE, D.TEMPO_PARADA_LOTE,\n"
           "       NVL(D.COLETA_PRIMEIRA_CAIXA_LOTE, 0) COLETA_PRIMEIRA_CAIXA_LOTE,\n"
           "       NVL(D.COLETA_ALEATORIA_CAIXA_LOTE, 0) COLETA_ALEATORIA_CAIXA_LOTE,\n"
           "       NVL(D.QTDE_CAIXA_COLETA_LOTE, 0) QTDE_CAIXA_COLETA_LOTE,\n"
           "       NVL(D.COLETA_ULTIMA_CAIXA_LOTE, 0) COLETA_ULTIMA_CAIXA_LOTE,\n"
           "       NVL(D.UTILIZA_COLETA_LOTE, 0) UTILIZA_COLETA_LOTE, T.ID_FAMILIA,\n"
           "       DECODE(IT.TIPO_UNIDADE_MEDIDA, 'P', IT.QUANTIDADE_PRODUZIR,\n"
           "              IT.QUANTIDADE_PRODUZIR * PR.PESO_LIQUIDO) QUANTIDADE_PRODUZIR,\n"
           "       NVL(D.CONTROLE_LOTE_POR_OP, 0) CONTROLE_LOTE_POR_OP,\n"
           "       PR.PESO_LIQUIDO PESO_LIQUIDO_PRODUTO\n"
           "  FROM zenda_pcp.item_tabela_pcp IT, zenda_pcp.tabela_pcp T,\n"
           "       zenda_ven.ordem_venda OV, zenda_pec.destino_abate D, zenda_ven.produto PR\n"
           " WHERE IT.ID_TABELA_PCP = :ID_TABELA_PCP\n"
           "   AND IT.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
           "   AND T.ID_TABELA_PCP = IT.ID_TABELA_PCP\n"
           "   AND OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA\n"
           "   AND D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
           "   AND PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO",
});

// Orders of the line and date making the product for the destination whose
// lot has not given its last pre-label yet, with what each still misses.
const frame::QueryDef& tBuscaOPAtiva = producao::queries().add({
    .name = "tBuscaOPAtiva",
    .sql = "SELECT X.ID_TABELA_PCP, X.OP, X.DESCRICAO, X.PRIORIDADE, X.DATA_FECHAMENTO,\n"
           "       X.USUARIO_FECHAMENTO, X.DATA_ENCERRAMENTO, X.SITUACAO_OP,\n"
           "       X.QUANTIDADE_PRODUZIR, X.PROGRAMADO_OP, X.QTDE_MAXIMA_KG_LOTE,\n"
           "       X.PESO_LIQUIDO, X.QTDE_MAXIMA_KG_LOTE - X.PESO_LIQUIDO RESTANTE\n"
           "  FROM (SELECT T.ID_TABELA_PCP, T.ID_TABELA_PCP OP, T.DESCRICAO, T.PRIORIDADE,\n"
           "               T.DATA_FECHAMENTO, T.USUARIO_FECHAMENTO, T.DATA_ENCERRAMENTO,\n"
           "               T.SITUACAO SITUACAO_OP,\n"
           "               DECODE(IT.TIPO_UNIDADE_MEDIDA, 'P', IT.QUANTIDADE_PRODUZIR,\n"
           "                      IT.QUANTIDADE_PRODUZIR * PR.PESO_LIQUIDO) QUANTIDADE_PRODUZIR,\n"
           "               D.PROGRAMADO_OP, D.QTDE_MAXIMA_KG_LOTE,\n"
           "               NVL((SELECT SUM(PE.PESO_LIQUIDO) FROM zenda_pcp.pre_etiqueta PE\n"
           "                     WHERE PE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
           "                       AND PE.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
           "                       AND PE.ID_LOTE_SEPARACAO IS NOT NULL), 0) PESO_LIQUIDO\n"
           "          FROM zenda_pcp.tabela_pcp T, zenda_pcp.item_tabela_pcp IT,\n"
           "               zenda_ven.ordem_venda OV, zenda_pec.destino_abate D,\n"
           "               zenda_ven.produto PR\n"
           "         WHERE T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO\n"
           "           AND T.DATA_PROGRAMACAO = :DATA_PRODUCAO\n"
           "           AND IT.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
           "           AND IT.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
           "           AND OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA\n"
           "           AND OV.ID_DESTINO_ABATE = :ID_DESTINO_ABATE\n"
           "           AND D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
           "           AND PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
           "           AND NOT EXISTS (SELECT 1 FROM zenda_pcp.pre_etiqueta PE\n"
           "                            WHERE PE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
           "                              AND PE.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
           "                              AND PE.ULTIMA_ETIQUETA_LOTE = 1)) X\n"
           " ORDER BY X.PRIORIDADE, X.ID_TABELA_PCP",
});

// Counts the pre-labels of a lot marked as samples (AMOSTRA = 'S'), the same marker
// SetPreEtiquetaLote writes.
const frame::QueryDef& tPreEtiquetaQtdAmostra = producao::queries().add({
    .name = "tPreEtiquetaQtdAmostra",
    .sql = "SELECT COUNT(*) QTDE_AMOSTRA FROM zenda_pcp.pre_etiqueta\n"
           " WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO AND AMOSTRA = 'S'",
});

// Next lot number for a date, 1 when the date has no lot yet. The count has no product or company
// filter, so SetPreEtiquetaLote reads it only under the company row lock.
const frame::QueryDef& tBuscaProximoSeqLote = producao::queries().add({
    .name = "tBuscaProximoSeqLote",
    .sql = "SELECT NVL(MAX(SEQUENCIA_LOTE), 0) + 1 SEQUENCIA_LOTE\n"
           "  FROM zenda_pcp.lote_separacao WHERE DATA_LOTE = :DATA_PRODUCAO",
});

// Nearest integer, halves to the even neighbour.
double arredonda_par(double value) {
  // Saves the caller's rounding mode so it can be restored after the call.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  // nearbyint rounds in the current mode without raising the inexact exception: 2.5 becomes 2, 3.5
  // becomes 4 and 333.33 becomes 333.
  const double r = std::nearbyint(value);
  std::fesetround(previous);
  return r;
}

// "#,##0.00" with the server's separators.
std::string formata_kg(double value, const frame::RegionalSettings& regional) {
  char buffer[64];
  // Formats the absolute value, so the digit grouping below never meets a minus sign; the sign is
  // put back on return.
  std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(value));
  std::string text(buffer);
  const std::size_t point = text.find('.');
  std::string inteira = text.substr(0, point);
  std::string grouped;
  for (std::size_t i = 0; i < inteira.size(); ++i) {
    // Puts a separator before a digit when the number of digits left is a multiple of three. With
    // '.' as thousands separator and ',' as decimal separator, 1234567.891 becomes "1234567.89"
    // and then "1.234.567,89".
    if (i > 0 && (inteira.size() - i) % 3 == 0) grouped += regional.thousand_separator;
    grouped += inteira[i];
  }
  return (value < 0 ? "-" : "") + grouped + regional.decimal_separator + text.substr(point + 1);
}

}  // namespace

// The process id is accepted but not used. The line id must be an integer text (producao::inteiro
// throws BadArgument otherwise), and "0" lists every line.
frame::ResultList TProducao::GetOrdemProducaoPrePesagem(const std::string& linha_producao_id,
                                                        const std::string& /*processo_id*/,
                                                        const std::string& data_producao) {
  frame::Query& q = query(tOrdemProducaoPrePesagem);
  q.set_param("ID_LINHA_PRODUCAO", db::Value(producao::inteiro(linha_producao_id)));
  // The date text is parsed with the server's regional settings.
  q.set_param("DATA_PROGRAMACAO",
              db::Value(frame::date_argument(data_producao, context_.settings.regional)));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetItemOrdemProducaoPrePesagem(const std::string& ordem_producao_id) {
  frame::Query& q = query(tItemOrdemProducaoPrePesagem);
  // A non-integer order id throws BadArgument before the query runs.
  q.set_param("ID_TABELA_PCP", db::Value(producao::inteiro(ordem_producao_id)));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetTara(std::optional<double> empresa_id,
                                     std::optional<double> produto_id,
                                     std::optional<double> item_tabela_pcp_id,
                                     std::optional<double> quantidade_pc) {
  frame::Query& q = query(tTara);
  q.set_param("CODIGO_EMPRESA", frame::identifier_value(empresa_id));
  // The product code is bound as the text of the identifier, matched against P.CODIGO_PRODUTO.
  q.set_param("CODIGO_PRODUTO", db::Value(frame::identifier_value(produto_id).as_text()));
  q.set_param("ID_ITEM_TABELA_PCP", frame::identifier_value(item_tabela_pcp_id));
  q.set_param("P_QTD_PC", frame::identifier_value(quantidade_pc));
  return frame::ResultList::of(q);
}

// Records one weighed box as a pre-label. The method validates the company, order and destination,
// enforces the order's weight limits when the lot is controlled per order, continues or closes the
// product's current lot, decides whether the box is a sample or the lot's last label, and inserts
// it. All writes share one transaction, and any failure rolls back everything. After the commit it
// returns the pre-labels as read by abre_pre_etiquetas.
frame::ResultList TProducao::SetPreEtiquetaLote(double cod_empresa, double id_linha_producao,
                                                double id_tabela_pcp, double sequencial_produto,
                                                double pecas, double peso, double tara,
                                                const std::string& data_producao,
                                                const std::string& usuario) {
  const frame::RegionalSettings& regional = context_.settings.regional;
  db::Connection& db = connection_.get();
  const db::Value ordem = frame::identifier_value(id_tabela_pcp);
  const db::Value produto = frame::identifier_value(sequencial_produto);
  try {
    // The transaction starts before the checks so that every throw below goes through the same
    // rollback path.
    db.start_transaction();
    if (id_tabela_pcp == 0) throw frame::Error("O.P não informada!");
    if (sequencial_produto == 0) throw frame::Error("Produto não informado!");
    if (data_producao.empty()) throw frame::Error("Data Produção não informada!");
    // The time of day is dropped, so the lot and sequence queries match the whole production day.
    const db::DateTime dia = frame::date_argument(data_producao, regional).date_only();

    // The company weighed for must be one the connected user works for.
    if (db.query("SELECT 1 FROM zenda.empresas_permitidas t\n"
                 " WHERE t.usuario = USER AND t.codigo_empresa = :CODIGO_EMPRESA",
                 {{"CODIGO_EMPRESA", frame::identifier_value(cod_empresa)}})
            .rows.empty())
      throw frame::Error("Empresa ( " + frame::format_number(cod_empresa, regional) +
                         " ) não permitida para o usuário conectado!");

    // Weighings of one product queue here: the current lot, its weight and
    // the label sequence are read and written by one station at a time.
    db.query(
        "SELECT SEQUENCIAL_PRODUTO FROM zenda_ven.produto\n"
        " WHERE SEQUENCIAL_PRODUTO = :ID FOR UPDATE",
        {{"ID", produto}});

    frame::Query& valida = query(tValidaOrdemProducaoPrePesagem);
    valida.set_param("ID_TABELA_PCP", ordem);
    valida.open();
    // A missing or null situation counts as not active.
    if (valida.value("SITUACAO").is_null() || valida.value("SITUACAO").as_text() != "A")
      throw frame::Error("Ordem de Produção não está ativa!");
    if (db::number_or_zero(valida.value("INICIADA")) != 1)
      throw frame::Error("Ordem de Produção não foi iniciada no controle de produção!");

    frame::Query& destino = query(tDestinoOP);
    destino.set_param("ID_TABELA_PCP", ordem);
    destino.set_param("SEQUENCIAL_PRODUTO", produto);
    destino.open();
    // No row when the item has no sales order, the order has no destination, or the product is not
    // in this order.
    if (destino.empty())
      throw frame::Error("Destino da Produção da OP ( " +
                         frame::format_number(id_tabela_pcp, regional) + " ), não localizado!");
    // Reads columns of the destination row, which stays open and is used until the pre-label
    // insert.
    const auto d = [&](const char* column) { return destino.value(column); };
    if (db::number_or_zero(d("UTILIZA_SEPARACAO_LOTE")) == 0)
      throw frame::Error("Destino ( " + d("SIGLA").as_text() +
                         " ), não esta marcado que Utiliza Separação por Lote!");
    // Quantity to produce: QUANTIDADE_PRODUZIR as is when the unit type is 'P', otherwise
    // multiplied by the product's net weight. It is the target for the per-order checks and the
    // "reached quantity" rules below.
    const double quantidade_produzir = db::number_or_zero(d("QUANTIDADE_PRODUZIR"));
    const double primeira = db::number_or_zero(d("COLETA_PRIMEIRA_CAIXA_LOTE"));
    const double ultima = db::number_or_zero(d("COLETA_ULTIMA_CAIXA_LOTE"));
    // Sample settings: first box, last box and the number of spread boxes. Each is 0 when null.
    const double espalhadas = db::number_or_zero(d("QTDE_CAIXA_COLETA_LOTE"));

    // The current lot and its samples.
    frame::Query& lote = query(tLoteSeparacao);
    // Selects by day and product with lot id 0, as the current lot of that product.
    lote.set_param("DATA_PRODUCAO", db::Value(dia));
    lote.set_param("SEQUENCIAL_PRODUTO", produto);
    lote.set_param("ID_LOTE_SEPARACAO", db::Value(0));
    lote.open();
    const bool tem_lote = !lote.empty();
    double amostras_lote = 0;
    if (tem_lote) {
      frame::Query& qa = query(tPreEtiquetaQtdAmostra);
      qa.set_param("ID_LOTE_SEPARACAO", lote.value("ID_LOTE_SEPARACAO"));
      qa.open();
      // Counts the samples already in that lot; compared with the planned total to decide the last
      // label.
      amostras_lote = db::number_or_zero(qa.value("QTDE_AMOSTRA"));
    }

    // The order's latest pre-labels of today.
    frame::Query& ultimas =
        producao::abre_ultima_pre_etiqueta(*this, produto, ordem, db::DateTime::now());
    // TOTAL_PESO_LIQUIDO is the order's weighed total. MEDIA_PESO_LIQUIDO serves below as the
    // expected weight of the next box. Both are 0 when there are no rows.
    const bool tem_ultima = !ultimas.empty();
    const double total = db::number_or_zero(ultimas.value("TOTAL_PESO_LIQUIDO"));
    const double media = db::number_or_zero(ultimas.value("MEDIA_PESO_LIQUIDO"));

    const std::string excedeu =
        "Atenção! Esta O.P já atingiu a quantidade de peso programada para este produto!";
    // With control per order, the order's quantity is the lot limit, and the other open orders of
    // the same line, day, product and destination are checked too.
    if (db::number_or_zero(d("CONTROLE_LOTE_POR_OP")) == 1) {
      // Example: quantity 1000, total 980, box 25 gives 1005 > 1000, so the box is refused. The
      // check applies only when a current lot exists.
      if (tem_lote && quantidade_produzir < total + peso) throw frame::Error(excedeu);
      // Orders that have not yet issued a last pre-label for the product. RESTANTE is the
      // destination's lot maximum minus the weight already lotted.
      frame::Query& ativas = query(tBuscaOPAtiva);
      ativas.set_param("SEQUENCIAL_PRODUTO", produto);
      ativas.set_param("ID_LINHA_PRODUCAO", frame::identifier_value(id_linha_producao));
      ativas.set_param("ID_DESTINO_ABATE", d("ID_DESTINO_ABATE"));
      ativas.set_param("DATA_PRODUCAO", db::Value(dia));
      ativas.open();
      const frame::Table& t = ativas.table();
      const int i_op = t.field_index("ID_TABELA_PCP");
      const int i_restante = t.field_index("RESTANTE");
      const int i_peso = t.field_index("PESO_LIQUIDO");
      const auto cell = [&](const frame::Row& r, int i) {
        // Reads the current value of a row's column by the index found above.
        return r.current[static_cast<std::size_t>(i)];
      };
      // The weighing order itself comes first: a box heavier than its remaining weight (for
      // example 25 kg against 20 kg left) is refused.
      for (const auto& r : t.rows)
        if (db::number_or_zero(cell(r, i_op)) == id_tabela_pcp &&
            db::number_or_zero(cell(r, i_restante)) - peso < 0)
          throw frame::Error(excedeu);
      // Then any other order that is already started (lotted weight above zero) and still misses
      // more than one average box blocks this weighing. Example: 30 kg left with a 24 kg average
      // blocks until that order is finished; orders not yet started never block.
      for (const auto& r : t.rows) {
        if (db::number_or_zero(cell(r, i_op)) == id_tabela_pcp) continue;
        if (db::number_or_zero(cell(r, i_restante)) - media > 0 &&
            db::number_or_zero(cell(r, i_peso)) > 0)
          throw frame::Error("Operação não permitida! A O.P ( " + cell(r, i_op).as_text() +
                             " ), falta pesar " +
                             formata_kg(db::number_or_zero(cell(r, i_restante)), regional) +
                             " Kg, é necessário concluir a mesma!");
      }
    }

    // Continue the current lot, or open the next one.
    const db::DateTime agora = db::DateTime::now();
    const db::Value limite = lote.value("PESO_LIMITE_LOTE");
    const db::Value parada = d("TEMPO_PARADA_LOTE");
    const db::Value criada = ultimas.value("DATA_CRIACAO");
    // The current lot continues only if all of these hold: a lot and a previous label exist, the
    // limit, pause and creation time are not null, the box still fits, and the time since the last
    // label, as a difference of julian_day values, is within TEMPO_PARADA_LOTE. Example: limit
    // 1000, total 950, box 40 gives 990 and the lot continues; a 60 kg box gives 1010 and a new
    // lot is opened.
    const bool continua = tem_lote && tem_ultima && !limite.is_null() && !parada.is_null() &&
                          !criada.is_null() && total + peso <= limite.as_double() &&
                          agora.julian_day - criada.datetime().julian_day <= parada.as_double();
    db::Value id_lote;
    // Values for a new lot: the first label, no automatic samples yet, and the box as the only
    // weight.
    double sequencia_etiqueta = 1;
    double amostras_automaticas = 0;
    double peso_limite = 0;
    double peso_produzido = peso;
    double total_amostras = 0;
    bool fecha = false;
    if (continua) {
      id_lote = lote.value("ID_LOTE_SEPARACAO");
      // Continues the label numbering after the latest label.
      sequencia_etiqueta = db::number_or_zero(ultimas.value("ULTIMA_SEQUENCIA")) + 1;
      amostras_automaticas = db::number_or_zero(ultimas.value("TOTAL_AMOSTRA_AUTOMATICA"));
      peso_limite = limite.as_double();
      // The lot's produced weight accumulates the new box.
      peso_produzido = db::number_or_zero(lote.value("PESO_PRODUZIDO")) + peso;
      total_amostras = db::number_or_zero(lote.value("TOTAL_AMOSTRAS"));
      // Closes the lot when one more average box would not fit. Example: 950 + 40 + 25 = 1015 >
      // 1000, so the lot is saved as 'F' with this box. In a new lot this stays false.
      fecha = total + peso + media > peso_limite;
      db.execute(
          "UPDATE zenda_pcp.lote_separacao SET PESO_PRODUZIDO = :PESO, SITUACAO = :SITUACAO\n"
          " WHERE ID_LOTE_SEPARACAO = :ID",
          {{"PESO", db::Value(peso_produzido)},
           {"SITUACAO", db::Value(fecha ? "F" : "A")},
           {"ID", id_lote}});
    } else {
      // The lot that could not continue is closed before the new one is opened.
      if (tem_lote)
        db.execute(
            "UPDATE zenda_pcp.lote_separacao SET SITUACAO = 'F' WHERE ID_LOTE_SEPARACAO = :ID",
            {{"ID", lote.value("ID_LOTE_SEPARACAO")}});
      id_lote = frame::next_sequence_value(db, "ZENDA_PCP.SQ_LOTE_SEPARACAO").rows.at(0).at(0);
      // The day's lot numbers are counted over every product: the next one
      // is taken under the company's lock.
      db.query(
          "SELECT CODIGO_EMPRESA FROM zenda_fis.empresa\n"
          " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA FOR UPDATE",
          {{"CODIGO_EMPRESA", frame::identifier_value(cod_empresa)}});
      // Read only after the company row is locked, so two stations cannot take the same lot number
      // for the day.
      frame::Query& seq = query(tBuscaProximoSeqLote);
      seq.set_param("DATA_PRODUCAO", db::Value(dia));
      seq.open();
      // Per-order control limits the lot to the order's quantity; otherwise the destination's
      // maximum kg per lot applies.
      peso_limite = db::number_or_zero(d("CONTROLE_LOTE_POR_OP")) == 1
                        ? quantidade_produzir
                        : db::number_or_zero(d("QTDE_MAXIMA_KG_LOTE"));
      // Planned samples of the new lot: first, last and spread boxes.
      total_amostras = primeira + ultima + espalhadas;
      db.execute(
          "INSERT INTO zenda_pcp.lote_separacao (ID_LOTE_SEPARACAO, CODIGO_EMPRESA, DATA_LOTE,\n"
          "       SEQUENCIAL_PRODUTO, SEQUENCIA_LOTE, PESO_LIMITE_LOTE, PESO_PRODUZIDO,\n"
          "       TOTAL_AMOSTRAS, SITUACAO)\n"
          "VALUES (:ID, :CODIGO_EMPRESA, :DATA_LOTE, :SEQUENCIAL_PRODUTO, :SEQUENCIA_LOTE,\n"
          "        :PESO_LIMITE_LOTE, :PESO_PRODUZIDO, :TOTAL_AMOSTRAS, 'A')",
          {{"ID", id_lote},
           {"CODIGO_EMPRESA", frame::identifier_value(cod_empresa)},
           {"DATA_LOTE", db::Value(dia)},
           {"SEQUENCIAL_PRODUTO", produto},
           {"SEQUENCIA_LOTE", seq.value("SEQUENCIA_LOTE")},
           {"PESO_LIMITE_LOTE", db::Value(peso_limite)},
           {"PESO_PRODUZIDO", db::Value(peso)},
           {"TOTAL_AMOSTRAS", db::Value(total_amostras)}});
    }

    // Samples.
    bool amostra = false;
    // Sample rules apply in this order, and the first that holds decides: first label of the lot,
    // the box that closes the lot, the box that brings the lot within one average box of the
    // quantity to produce, and then spread samples.
    if (db::number_or_zero(d("UTILIZA_COLETA_LOTE")) == 1) {
      if (primeira == 1 && sequencia_etiqueta == 1) amostra = true;
      if (!amostra && ultima == 1 && fecha) amostra = true;
      if (!amostra && peso_produzido + media >= quantidade_produzir) amostra = true;
      if (!amostra && db::number_or_zero(d("COLETA_ALEATORIA_CAIXA_LOTE")) == 1) {
        // Spread samples split the lot limit into n steps; without a step
        // (no spread samples asked for) no box is a spread sample.
        const double n = primeira + ultima + espalhadas - 1;
        if (n > 0) {
          // Example: first 1, last 1, spread 2 gives n = 3. With a 1000 kg limit the step is the
          // rounded 333.33, that is 333.
          const double passo = arredonda_par(peso_limite / n);
          // k counts the automatic samples already taken beyond the first-box one. When k is not
          // above 1 a single step is used: with one sample so far the threshold is 333 kg, with
          // two it is 666 kg (k = 2).
          const double k = amostras_automaticas - primeira + 1;
          const double limiar = k > 1 ? k * passo : passo;
          // The lot's weight is compared after rounding to the nearest integer with halves to
          // even.
          amostra = arredonda_par(peso_produzido) >= limiar;
        }
      }
    }
    // The lot's last label is given when the samples already counted reach the planned total, when
    // the lot gets within one average box of the quantity to produce, or when the box alone is
    // heavier than the lot limit (any box when that limit is 0). Once written, it removes the
    // order from tBuscaOPAtiva for this product.
    const bool ultima_etiqueta = amostras_lote >= total_amostras ||
                                 peso_produzido + media >= quantidade_produzir ||
                                 peso > peso_limite;

    // The new pre-label id is taken from its sequence.
    const db::Value id_pre_etiqueta =
        frame::next_sequence_value(db, "ZENDA_PCP.SQ_PRE_ETIQUETA").rows.at(0).at(0);
    // The four sample columns are filled only for a sample box and are null otherwise.
    db.execute(
        "INSERT INTO zenda_pcp.pre_etiqueta (ID_PRE_ETIQUETA, USUARIO_CRIACAO, DATA_CRIACAO,\n"
        "       SEQUENCIAL_PRODUTO, ID_FAMILIA_RENDIMENTO, ID_LINHA_PRODUCAO, ID_TABELA_PCP,\n"
        "       PESO_LIQUIDO, TARA, PECAS, ID_LOTE_SEPARACAO, SEQUENCIA_ETIQUETA, AMOSTRA,\n"
        "       AMOSTRA_AUTOMATICA, USER_SEPARACAO_AMOSTRA, DATA_SEPARACAO_AMOSTRA,\n"
        "       ULTIMA_ETIQUETA_LOTE)\n"
        "VALUES (:ID, :USUARIO, :AGORA, :SEQUENCIAL_PRODUTO, :ID_FAMILIA, :ID_LINHA_PRODUCAO,\n"
        "        :ID_TABELA_PCP, :PESO, :TARA, :PECAS, :ID_LOTE, :SEQUENCIA, :AMOSTRA,\n"
        "        :AMOSTRA_AUTOMATICA, :USER_AMOSTRA, :DATA_AMOSTRA, :ULTIMA)",
        {{"ID", id_pre_etiqueta},
         {"USUARIO", db::Value(usuario)},
         {"AGORA", db::Value(agora)},
         {"SEQUENCIAL_PRODUTO", produto},
         {"ID_FAMILIA", d("ID_FAMILIA")},
         {"ID_LINHA_PRODUCAO", frame::identifier_value(id_linha_producao)},
         {"ID_TABELA_PCP", ordem},
         {"PESO", db::Value(peso)},
         {"TARA", db::Value(tara)},
         {"PECAS", frame::identifier_value(pecas)},
         {"ID_LOTE", id_lote},
         {"SEQUENCIA", frame::identifier_value(sequencia_etiqueta)},
         {"AMOSTRA", amostra ? db::Value("S") : db::Value()},
         {"AMOSTRA_AUTOMATICA", amostra ? db::Value("1") : db::Value()},
         {"USER_AMOSTRA", amostra ? db::Value(usuario) : db::Value()},
         {"DATA_AMOSTRA", amostra ? db::Value(agora) : db::Value()},
         {"ULTIMA", db::Value(ultima_etiqueta ? 1 : 0)}});
    db.commit();
  } catch (const std::exception& e) {
    // Undoes every write of the call, and the error is rethrown as a frame::Error carrying the
    // original message.
    db.rollback_all();
    throw frame::Error(frame::message_of(e));
  }
  // Built after the commit and outside the try, so a failure here no longer undoes the saved
  // pre-label.
  frame::ResultList result;
  result.add("tPreEtiqueta",
             producao::abre_pre_etiquetas(*this, 0, produto, ordem, db::DateTime::now()));
  return result;
}

}  // namespace services
