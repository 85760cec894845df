// TProducao: tracked inputs. Received lots of some materials carry labels;
// the line registers how much of a lot an order's input item used, and the
// server spreads that quantity over the lot's free labels in label order.
#include "frame/error.h"
#include "frame/regional.h"
#include "frame/sequence_name.h"
#include "services/production/t_producao.h"

namespace services {

namespace {

// For a production line and date, the query lists each tracked input material per order. It counts
// only orders the line's shift view allows. The inner layer sums what was registered per input
// item. It keeps the item id only on joint-production lines, so elsewhere the items of one
// material fold into a single row. Progress divides registered by planned, treating a plan of 0 as
// 1. For example, 30 of 120 gives "25%", and 30 with no plan gives "3000%".
const frame::QueryDef& tProgramacaoEntradaInsumoRastreado = producao::queries().add({
    .name = "tProgramacaoEntradaInsumoRastreado",
    .sql =
        "SELECT Y.ID_TABELA_PCP, Y.DESCRICAO, Y.PRODUCAO_CONJUNTA, Y.CODIGO_MATERIAL,\n"
        "       Y.DESCRICAO_MATERIAL, Y.CODIGO_UNIDADE_MEDIDA, Y.CONSUMO_PREVISTO,\n"
        "       Y.D_SITUACAO_TABELA_PCP, Y.SITUACAO_HISTORICO, Y.QTDE_REGISTRADA,\n"
        "       CASE WHEN Y.D_SITUACAO_TABELA_PCP = 'Programada'\n"
        "             AND NVL(Y.SITUACAO_HISTORICO, ' ') NOT IN ('A', 'E', 'S') THEN 'Programada'\n"
        "            WHEN Y.SITUACAO_HISTORICO IN ('A', 'E') THEN 'Ativa'\n"
        "            WHEN Y.SITUACAO_HISTORICO IS NOT NULL THEN 'Desativada'\n"
        "            ELSE Y.D_SITUACAO_TABELA_PCP END SITUACAO_OP,\n"
        "       ROUND(Y.QTDE_REGISTRADA / DECODE(NVL(Y.CONSUMO_PREVISTO, 0), 0, 1,"
        " Y.CONSUMO_PREVISTO) * 100, 1) || '%' PROGRESSO_PERCENTUAL,\n"
        "       Y.QTDE_REGISTRADA || ' / ' || NVL(Y.CONSUMO_PREVISTO, 0) || ' ' ||"
        " Y.CODIGO_UNIDADE_MEDIDA PROGRESSO_UNIDADE,\n"
        "       Y.ID_ITEM_TABELA_PCP_INSUMO\n"
        "  FROM (SELECT X.ID_TABELA_PCP, X.DESCRICAO, X.PRODUCAO_CONJUNTA, X.CODIGO_MATERIAL,\n"
        "               X.DESCRICAO_MATERIAL, X.CODIGO_UNIDADE_MEDIDA,\n"
        "               SUM(X.CONSUMO_PREVISTO) CONSUMO_PREVISTO,\n"
        "               SUBSTR(ZENDA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP("
        "X.ID_TABELA_PCP), 1, 30) D_SITUACAO_TABELA_PCP,\n"
        "               SUBSTR(ZENDA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO("
        "X.ID_TABELA_PCP), 1, 1) SITUACAO_HISTORICO,\n"
        "               NVL(SUM(X.REGISTRADO), 0) QTDE_REGISTRADA, X.ID_ITEM_TABELA_PCP_INSUMO\n"
        "          FROM (SELECT T.ID_TABELA_PCP, T.DESCRICAO,\n"
        "                       NVL(LP.PRODUCAO_CONJUNTA, 0) PRODUCAO_CONJUNTA,\n"
        "                       II.CODIGO_MATERIAL, M.DESCRICAO DESCRICAO_MATERIAL,\n"
        "                       II.CODIGO_UNIDADE_MEDIDA, II.CONSUMO_PREVISTO,\n"
        "                       (SELECT SUM(E.QUANTIDADE)\n"
        "                          FROM zenda_pcp.entrada_insumos_rastreados E\n"
        "                         WHERE E.ID_ITEM_TABELA_PCP_INSUMOS ="
        " II.ID_ITEM_TABELA_PCP_INSUMO) REGISTRADO,\n"
        "                       DECODE(NVL(LP.PRODUCAO_CONJUNTA, 0), 1,"
        " II.ID_ITEM_TABELA_PCP_INSUMO, NULL) ID_ITEM_TABELA_PCP_INSUMO\n"
        "                  FROM zenda_pcp.tabela_pcp T, zenda_pcp.linha_producao LP,\n"
        "                       zenda_pcp.item_tabela_pcp_insumo II, zenda_mat.material M\n"
        "                 WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO\n"
        "                   AND T.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO\n"
        "                   AND T.DATA_PROGRAMACAO = :DATA_PROGRAMACAO\n"
        "                   AND NVL(zenda_pcp.pkg_linha_producao.visualizaopturno("
        "T.ID_TABELA_PCP, LP.ID_LINHA_PRODUCAO, 'M'), 1) = 1\n"
        "                   AND II.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "                   AND II.INSUMO_RASTREADO = 1\n"
        "                   AND M.CODIGO_MATERIAL = II.CODIGO_MATERIAL) X\n"
        "         GROUP BY X.ID_TABELA_PCP, X.DESCRICAO, X.PRODUCAO_CONJUNTA, X.CODIGO_MATERIAL,\n"
        "                  X.DESCRICAO_MATERIAL, X.CODIGO_UNIDADE_MEDIDA,"
        " X.ID_ITEM_TABELA_PCP_INSUMO) Y\n"
        " ORDER BY Y.ID_TABELA_PCP, Y.DESCRICAO_MATERIAL",
});

// CONSUMO_PREVISTO here is what remains: planned minus already registered. For example, 100
// planned with 40 registered gives 60, and over-registration gives a negative value.
const frame::QueryDef& tProdutoInsumoRastreado = producao::queries().add({
    .name = "tProdutoInsumoRastreado",
    .sql = "SELECT II.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO,\n"
           "       II.ID_ITEM_TABELA_PCP_INSUMO,\n"
           "       NVL(II.CONSUMO_PREVISTO, 0) - NVL((SELECT SUM(E.QUANTIDADE)\n"
           "           FROM zenda_pcp.entrada_insumos_rastreados E\n"
           "          WHERE E.ID_ITEM_TABELA_PCP_INSUMOS = II.ID_ITEM_TABELA_PCP_INSUMO), 0)"
           " CONSUMO_PREVISTO\n"
           "  FROM zenda_pcp.item_tabela_pcp_insumo II, zenda_ven.produto P\n"
           " WHERE II.ID_TABELA_PCP = :ID_TABELA_PCP\n"
           "   AND II.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
           "   AND II.INSUMO_RASTREADO = 1\n"
           "   AND P.SEQUENCIAL_PRODUTO(+) = II.SEQUENCIAL_PRODUTO\n"
           " ORDER BY II.ID_ITEM_TABELA_PCP_INSUMO",
});

// The received lot's labels still free for consumption, in label order (the
// order consumption takes them in). Quality control of the receiving order is
// required; its item for the label may be missing.
const frame::QueryDef& tEtiquetasLoteInsumoRastreado = producao::queries().add({
    .name = "tEtiquetasLoteInsumoRastreado",
    .sql = "SELECT L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, L.PESO QUANTIDADE, L.SEQUENCIAL_PRODUTO,\n"
           "       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO, P.CODIGO_MATERIAL,\n"
           "       SUM(L.PESO) OVER () QTDE_LOTE, NVL(CI.BRC_LIBERADO, L.LIBERADO) LIBERADO,\n"
           "       DECODE(C.SITUACAO, 'E', 'E', 'P') SITUACAO,\n"
           "       (SELECT MB.CODIGO || ' - ' || MB.DESCRICAO FROM zenda_pcp.motivo_bloqueio MB\n"
           "         WHERE MB.ID_MOTIVO_BLOQUEIO = CI.ID_MOTIVO_BLOQUEIO) MOTIVO_BLOQUEIO\n"
           "  FROM zenda_pcp.lote_entrada L, zenda_ven.item_recepcao_produto I,\n"
           "       zenda_ven.produto P, zenda_mat.vw_brc_controle_qualidade C,\n"
           "       zenda_mat.brc_controle_qualidade_item CI\n"
           " WHERE I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
           "   AND L.ID_ITEM_RECEPCAO_PRODUTO = I.ID_ITEM_RECEPCAO_PRODUTO\n"
           "   AND P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
           "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
           "   AND NVL(L.EXPEDIDO, 0) = 0 AND NVL(L.CANCELADO, 0) = 0\n"
           "   AND L.ID_ITEM_PEDIDO_LOTE IS NULL\n"
           "   AND NOT EXISTS (SELECT 1 FROM zenda_pcp.entrada_insumos_rastreados E\n"
           "                    WHERE E.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA)\n"
           "   AND C.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO\n"
           "   AND CI.ID_BRC_CONTROLE_QUALIDADE(+) = C.ID_BRC_CONTROLE_QUALIDADE\n"
           "   AND CI.ID_LOTE_ENTRADA(+) = L.ID_LOTE_ENTRADA\n"
           " ORDER BY L.ID_LOTE_ENTRADA",
});

// The labels of a receiving order and product code (consumption rows of an
// item for them are a registration).
const char* const kLotesDaRecepcao =
    "SELECT L.ID_LOTE_ENTRADA FROM zenda_pcp.lote_entrada L,\n"
    "       zenda_ven.item_recepcao_produto I, zenda_ven.produto P\n"
    " WHERE I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
    "   AND L.ID_ITEM_RECEPCAO_PRODUTO = I.ID_ITEM_RECEPCAO_PRODUTO\n"
    "   AND P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO";

// Registrations are queued per receiving order: the free labels are read
// and consumed by one station at a time.
const char* const kTravaRecepcao =
    "SELECT I.ID_ITEM_RECEPCAO_PRODUTO FROM zenda_ven.item_recepcao_produto I\n"
    " WHERE I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO FOR UPDATE";

// An id that is not an integer binds 0 instead of failing the reversal.
std::int64_t inteiro_ou_zero(const std::string& text) {
  try {
    return producao::inteiro(text);
  } catch (const frame::Error&) {
    return 0;
  }
}

}  // namespace

// The query returns one row per input item, receiving order and lot product, summing the rows that
// registration wrote, newest registration first. NUMERO_ETIQUETA_LOTE is "RP" plus the receiving
// id padded to 9 digits and the product code padded to 8. For example, 64123 and 64567 give
// "RP00006412300064567".
const frame::QueryDef& producao::tInsumoRastreadoRegistrado = producao::queries().add({
    .name = "tInsumoRastreadoRegistrado",
    .sql = "SELECT E.ID_ITEM_TABELA_PCP_INSUMOS,\n"
           "       MAX(E.ID_ENTRADA_INSUMOS_RASTREADOS) ID_ENTRADA_INSUMOS_RASTREADOS,\n"
           "       SUM(E.QUANTIDADE) QUANTIDADE, MAX(E.DATA_ENTRADA) DATA_ENTRADA,\n"
           "       MAX(E.USUARIO_ENTRADA) USUARIO_ENTRADA, MAX(L.DATA_PRODUCAO) DATA_PRODUCAO,\n"
           "       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO, II.CODIGO_UNIDADE_MEDIDA,\n"
           "       I.ID_RECEPCAO_PRODUTO, PL.CODIGO_PRODUTO CODIGO_PRODUTO_LOTE,\n"
           "       'RP' || LPAD(I.ID_RECEPCAO_PRODUTO, 9, '0') || LPAD(PL.CODIGO_PRODUTO, 8, '0')"
           " NUMERO_ETIQUETA_LOTE\n"
           "  FROM zenda_pcp.entrada_insumos_rastreados E, zenda_pcp.item_tabela_pcp_insumo II,\n"
           "       zenda_ven.produto P, zenda_pcp.lote_entrada L,\n"
           "       zenda_ven.item_recepcao_produto I, zenda_ven.produto PL\n"
           " WHERE II.ID_TABELA_PCP = :ID_TABELA_PCP\n"
           "   AND II.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
           "   AND E.ID_ITEM_TABELA_PCP_INSUMOS = II.ID_ITEM_TABELA_PCP_INSUMO\n"
           "   AND P.SEQUENCIAL_PRODUTO = II.SEQUENCIAL_PRODUTO\n"
           "   AND L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA\n"
           "   AND I.ID_ITEM_RECEPCAO_PRODUTO = L.ID_ITEM_RECEPCAO_PRODUTO\n"
           "   AND PL.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
           " GROUP BY E.ID_ITEM_TABELA_PCP_INSUMOS, P.CODIGO_PRODUTO, P.DESCRICAO,\n"
           "          II.CODIGO_UNIDADE_MEDIDA, I.ID_RECEPCAO_PRODUTO, PL.CODIGO_PRODUTO\n"
           " ORDER BY MAX(E.ID_ENTRADA_INSUMOS_RASTREADOS) DESC",
    .fields =
        {
            {.name = "ID_ITEM_TABELA_PCP_INSUMOS", .type = db::DataType::Integer},
            {.name = "ID_ENTRADA_INSUMOS_RASTREADOS", .type = db::DataType::Integer},
            {.name = "QUANTIDADE", .type = db::DataType::Decimal},
            {.name = "DATA_ENTRADA", .type = db::DataType::DateTime},
            {.name = "USUARIO_ENTRADA", .type = db::DataType::Text},
            {.name = "DATA_PRODUCAO", .type = db::DataType::DateTime},
            {.name = "CODIGO_PRODUTO", .type = db::DataType::Text},
            {.name = "DESCRICAO_PRODUTO", .type = db::DataType::Text},
            {.name = "CODIGO_UNIDADE_MEDIDA", .type = db::DataType::Text},
            {.name = "ID_RECEPCAO_PRODUTO", .type = db::DataType::Integer},
            {.name = "CODIGO_PRODUTO_LOTE", .type = db::DataType::Text},
            {.name = "NUMERO_ETIQUETA_LOTE", .type = db::DataType::Text},
        },
    .update_table = "zenda_pcp.entrada_insumos_rastreados",
});

frame::ResultList TProducao::GetProgramacaoEntradaInsumoRastreado(
    const std::string& linha_producao_id, const std::string& /*processo_id*/,
    const std::string& data_producao) {
  frame::Query& q = query(tProgramacaoEntradaInsumoRastreado);
  q.set_param("ID_LINHA_PRODUCAO", db::Value(producao::inteiro(linha_producao_id)));
  // The date text is parsed with the server's regional settings. The process id is not used.
  q.set_param("DATA_PROGRAMACAO",
              db::Value(frame::date_argument(data_producao, context_.settings.regional)));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetProdutoInsumoRastreado(const std::string& tabela_pcp_id,
                                                       const std::string& codigo_material) {
  frame::Query& q = query(tProdutoInsumoRastreado);
  q.set_param("ID_TABELA_PCP", db::Value(producao::inteiro(tabela_pcp_id)));
  q.set_param("CODIGO_MATERIAL", db::Value(producao::inteiro(codigo_material)));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetEtiquetasLoteInsumoRastreado(const std::string& recepcao_produto_id,
                                                             const std::string& codigo_produto) {
  frame::Query& q = query(tEtiquetasLoteInsumoRastreado);
  q.set_param("ID_RECEPCAO_PRODUTO", db::Value(producao::inteiro(recepcao_produto_id)));
  // The product code is parsed and re-rendered, so "064567" binds "64567" against the text column.
  q.set_param("CODIGO_PRODUTO", db::Value(std::to_string(producao::inteiro(codigo_produto))));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetInsumoRastreadoRegistrado(const std::string& tabela_pcp_id,
                                                          const std::string& codigo_material) {
  frame::Query& q = query(producao::tInsumoRastreadoRegistrado);
  q.set_param("ID_TABELA_PCP", db::Value(producao::inteiro(tabela_pcp_id)));
  q.set_param("CODIGO_MATERIAL", db::Value(producao::inteiro(codigo_material)));
  return frame::ResultList::of(q);
}

// All of a registration goes, or none of it.
void TProducao::EstornaEntradaInsumoRastreado(const std::string& recepcao_produto_id,
                                              const std::string& codigo_produto,
                                              const std::string& item_tabela_pcp_insumos_id) {
  db::Connection& db = connection_.get();
  // Here the product code binds as received, without the integer round trip that
  // GetEtiquetasLoteInsumoRastreado applies.
  const db::Params params{{"ID_RECEPCAO_PRODUTO", db::Value(inteiro_ou_zero(recepcao_produto_id))},
                          {"CODIGO_PRODUTO", db::Value(codigo_produto)},
                          {"ID_ITEM", db::Value(inteiro_ou_zero(item_tabela_pcp_insumos_id))}};
  try {
    db.start_transaction();
    // Taking the receiving order's FOR UPDATE lock first makes a registration running at the same
    // moment on that order wait until this transaction ends.
    db.query(kTravaRecepcao, params);
    // Only this item's rows on this receiving order's labels of that product are deleted.
    db.execute(std::string("DELETE FROM zenda_pcp.entrada_insumos_rastreados\n"
                           " WHERE ID_ITEM_TABELA_PCP_INSUMOS = :ID_ITEM\n"
                           "   AND ID_LOTE_ENTRADA IN (") +
                   kLotesDaRecepcao + ")",
               params);
    db.commit();
  } catch (const std::exception& e) {
    // Any failure undoes the whole transaction and is rethrown as frame::Error with the original
    // message.
    db.rollback_all();
    throw frame::Error(frame::message_of(e));
  }
}

// Each inserted row is one registration, in the order the terminal made
// them; a changed or deleted row would undo or alter consumption the labels
// already carry, so the whole list is refused.
void TProducao::registra_insumo_rastreado(db::Connection& db, const frame::Table& changes) {
  // Every row is checked before anything is written. One modified or deleted row therefore refuses
  // the list with no inserts.
  for (const auto& row : changes.rows)
    if (row.state == frame::RowState::Modified || row.state == frame::RowState::Deleted)
      throw frame::Error(
          "Operação não permitida. Registro de insumo rastreado só aceita novas entradas; "
          "para desfazer use o estorno!");
  // The recorded change order is used when present. Otherwise the table's row order is used.
  std::vector<std::size_t> order = changes.changes;
  if (order.empty())
    for (std::size_t r = 0; r < changes.rows.size(); ++r) order.push_back(r);
  const auto field = [&](const frame::Row& row, const char* name) {
    const int i = changes.field_index(name);
    // A column absent from the table reads as null. For example, no QUANTIDADE gives a quantity of
    // 0, which consumes nothing.
    return i < 0 ? db::Value() : row.current[static_cast<std::size_t>(i)];
  };
  for (std::size_t r : order) {
    const frame::Row& row = changes.rows.at(r);
    if (row.state != frame::RowState::Inserted) continue;
    const db::Value item = field(row, "ID_ITEM_TABELA_PCP_INSUMOS");
    // A row with no positive input item is skipped without error.
    if (db::number_or_zero(item) <= 0) continue;
    const db::Value recepcao = field(row, "ID_RECEPCAO_PRODUTO");
    const db::Value codigo = field(row, "CODIGO_PRODUTO_LOTE");
    const double quantidade = db::number_or_zero(field(row, "QUANTIDADE"));

    // The lock is taken again for each row, so the free labels read next cannot be consumed by
    // another station before these inserts.
    db.query(kTravaRecepcao, {{"ID_RECEPCAO_PRODUTO", recepcao}});
    frame::Query& livres = query(tEtiquetasLoteInsumoRastreado);
    // Closing forces a reread. Labels consumed by an earlier row of this list are then excluded by
    // the query's NOT EXISTS, so each row starts on labels still free.
    livres.close();
    livres.set_param("ID_RECEPCAO_PRODUTO", recepcao);
    livres.set_param("CODIGO_PRODUTO",
                     codigo.is_null() ? db::Value() : db::Value(codigo.as_text()));
    livres.open();
    if (livres.empty()) throw frame::Error("Atenção. Lote não localizado ou já consumido!");
    const double qtde_lote = db::number_or_zero(livres.value("QTDE_LOTE"));
    // QTDE_LOTE is the sum over the free labels. For example, 25 free with 30 requested is refused
    // before any insert for this row.
    if (qtde_lote < quantidade)
      throw frame::Error(
          "Operação não permitida. A Quantidade (Un) não poderá ser maior que a Quantidade Un do "
          "Lote (" +
          frame::format_number(qtde_lote, context_.settings.regional) + ")!");
    const frame::Table& t = livres.table();
    const int i_lote = t.field_index("ID_LOTE_ENTRADA");
    const int i_qtde = t.field_index("QUANTIDADE");
    double restante = quantidade;
    // Labels are taken in ID_LOTE_ENTRADA order. For example, 15 requested from labels of 10, 10
    // and 5 writes 10 and then 5, leaving the third label untouched. The second label, although
    // only half used, is no longer free, since any row for it excludes it.
    for (const auto& etiqueta : t.rows) {
      if (restante <= 0) break;
      const double da_etiqueta =
          db::number_or_zero(etiqueta.current[static_cast<std::size_t>(i_qtde)]);
      // A label with no quantity has nothing to give, as one already used up.
      if (da_etiqueta <= 0) continue;
      const double usada = da_etiqueta > restante ? restante : da_etiqueta;
      db.execute(
          "INSERT INTO zenda_pcp.entrada_insumos_rastreados (ID_ENTRADA_INSUMOS_RASTREADOS,\n"
          "       ID_ITEM_TABELA_PCP_INSUMOS, ID_LOTE_ENTRADA, QUANTIDADE, DATA_ENTRADA,\n"
          "       USUARIO_ENTRADA)\n"
          "VALUES (:ID, :ITEM, :LOTE, :QUANTIDADE, :DATA_ENTRADA, :USUARIO_ENTRADA)",
          {{"ID", frame::next_sequence_value(db, "ZENDA_PCP.SQ_ENTRADA_INSUMOS_RASTREADOS")
                      .rows.at(0)
                      .at(0)},
           {"ITEM", item},
           {"LOTE", etiqueta.current[static_cast<std::size_t>(i_lote)]},
           {"QUANTIDADE", db::Value(usada)},
           {"DATA_ENTRADA", field(row, "DATA_ENTRADA")},
           {"USUARIO_ENTRADA", field(row, "USUARIO_ENTRADA")}});
      restante -= usada;
    }
  }
}

}  // namespace services
