// TExpedicao: returned boxes. A read of a return order is checked against
// what was sold on the customer order (following re-invoices back to the
// first order) and what the return report lists, and goes into the order's
// return lot.
#include <set>

#include "frame/change_applier.h"
#include "frame/error.h"
#include "frame/sequence_name.h"
#include "services/shipping/recepcao_leitura.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"
#include "services/slaughter/t_abate_queries.h"

namespace services::expedicao {

namespace {

using db::Value;

// The return report's items for a return order, in item order.
const frame::QueryDef& tBoletimOcorrenciaDevItem = queries().add({
    .name = "tBoletimOcorrenciaDevItem",
    .sql = "SELECT b.*, p.CODIGO_PRODUTO, p.DESCRICAO DESC_PRODUTO, m.DESCRICAO DESCRICAO_MOTIVO,\n"
           "       m.QUEBRA_PESO, m.CONFIRMAR_MOTIVO, p.ROMANEIO_COMPOSICAO,\n"
           "       i.SEQUENCIAL_PRODUTO SEQUENCIAL_PRODUTO_ORIGINAL,\n"
           "       CASE WHEN p.MOVIMENTACAO_PRODUCAO = 'A' AND p.FORMA_MOVIMENTACAO = 'S'\n"
           "            THEN 1 ELSE 0 END PRODUTO_SEM_COD_BARRA,\n"
           "       p.FORMA_MOVIMENTACAO,\n"
           "       CASE WHEN p.APURACAO_QUANTIDADE_EXPEDIDA = 1 AND p.TIPO_CLASSIFICACAO = 'CCO'\n"
           "            THEN 1 ELSE 0 END INFORMAR_QUANTIDADE_PECAS,\n"
           "       d.ID_LOTE_DEVOLUCAO, p.ID_IDIOMA_ETIQUETA, bo.REFATURAMENTO,\n"
           "       max(case when (b.numero_caixa is null) then 1 else 0 end) over()"
           " POSSUI_ITENS_SEM_LEITOR\n"
           "  FROM zenda_ven.boletim_ocorrencia_dev_item b, zenda_ven.produto p,\n"
           "       zenda_ven.motivo_devolucao_venda m, zenda_ven.item_pedido i,\n"
           "       zenda_ven.lote_devolucao d, zenda_ven.boletim_ocorrencia_dev bo\n"
           " WHERE d.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
           "   AND b.ID_BOLETIM_OCORRENCIA_DEV = d.ID_BOLETIM_OCORRENCIA_DEV\n"
           "   AND bo.ID_BOLETIM_OCORRENCIA_DEV = b.ID_BOLETIM_OCORRENCIA_DEV\n"
           "   AND p.SEQUENCIAL_PRODUTO = b.SEQUENCIAL_PRODUTO\n"
           "   AND m.CODIGO_MOTIVO_DEVOLUCAO_VENDA(+) = b.CODIGO_MOTIVO_DEVOLUCAO_VENDA\n"
           "   AND i.SEQUENCIAL_ITEM_PEDIDO(+) = b.SEQUENCIAL_ITEM_PEDIDO\n"
           " ORDER BY b.ID_BOLETIM_OCORRENCIA_DEV_ITEM",
});

// The box as sold: its stock lot on an invoiced customer order.
const frame::QueryDef& tLoteEntradaDevolucao = queries().add({
    .name = "tLoteEntradaDevolucao",
    .sql =
        "SELECT l.CODIGO_SIF, l.DATA_PRODUCAO, l.DATA_ABATE, l.DATA_VALIDADE, l.NUMERO_CAIXA,\n"
        "       l.SEQUENCIAL_PRODUTO, l.PESO, i.VALOR_UNITARIO, i.SEQUENCIAL_PEDIDO,\n"
        "       i.SEQUENCIAL_ITEM_PEDIDO, l.QUANTIDADE, p.SEQUENCIAL_PEDIDO "
        "SEQUENCIAL_PEDIDO_VENDA,\n"
        "       i.QUANTIDADE_PESO PESO_VENDIDO, i.QUANTIDADE_EXPEDIDO QUANTIDADE_VENDIDA,\n"
        "       i.QUANTIDADE_PESO * i.VALOR_UNITARIO VALOR_TOTAL_VENDIDO, l.TARA_TOTAL,\n"
        "       l.TARA_EMBALAGEM, l.TARA_CAIXA, pr.CODIGO_PRODUTO, pr.DESCRICAO,\n"
        "       (SELECT COUNT(1) FROM zenda_ven.item_lote_devolucao x\n"
        "         WHERE x.ID_LOTE_DEVOLUCAO = :ID_LOTE_DEVOLUCAO\n"
        "           AND x.NUMERO_CAIXA = l.NUMERO_CAIXA) DEVOLVIDA,\n"
        "       (SELECT COUNT(1) FROM zenda_pcp.lote_entrada y\n"
        "         WHERE y.NUMERO_CAIXA = l.NUMERO_CAIXA AND NVL(y.EXPEDIDO, 0) = 0\n"
        "           AND NVL(y.CANCELADO, 0) = 0) CAIXA_NAO_EXPEDIDA,\n"
        "       NVL(l.CANCELADO, 0) CANCELADO,\n"
        "       CASE WHEN NVL(l.EXPEDIDO, 0) = 1 OR l.ID_ITEM_PEDIDO_LOTE IS NOT NULL\n"
        "            THEN 1 ELSE 0 END EXPEDIDO,\n"
        "       pr.MOVIMENTACAO_PRODUCAO, il.CODIGO_ALMOXARIFADO\n"
        "  FROM zenda_pcp.lote_entrada l, zenda_ven.item_pedido_lote il, zenda_ven.item_pedido i,\n"
        "       zenda_ven.pedido p, zenda_ven.produto pr\n"
        " WHERE l.NUMERO_CAIXA = :NUMERO_CAIXA\n"
        "   AND l.id_item_pedido_lote = il.Id_Item_Pedido_Lote\n"
        "   AND i.SEQUENCIAL_ITEM_PEDIDO = il.SEQUENCIAL_ITEM_PEDIDO\n"
        "   AND p.SEQUENCIAL_PEDIDO = i.SEQUENCIAL_PEDIDO\n"
        "   AND pr.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO\n"
        "   AND p.situacao = 'F'\n"
        "   AND (:SEQUENCIAL_PEDIDO = 0 OR p.sequencial_pedido = :SEQUENCIAL_PEDIDO)",
});

// Distinct SIF codes of the boxes sold for one product on one order; check_sif compares the read
// SIF with them.
const frame::QueryDef& qSifVendido = queries().add({
    .name = "qSifVendido",
    .sql = "SELECT le.codigo_sif FROM zenda_ven.item_pedido ip, zenda_ven.item_pedido_lote ipl,\n"
           "       zenda_pcp.lote_entrada le\n"
           " WHERE ipl.sequencial_item_pedido = ip.sequencial_item_pedido\n"
           "   AND le.numero_caixa = ipl.numero_caixa\n"
           "   AND ip.sequencial_pedido = :sequencial_pedido\n"
           "   AND ip.sequencial_produto = :sequencial_produto\n"
           "GROUP BY le.codigo_sif ",
});

// Given a re-invoiced order, finds the order whose return report it re-invoiced, with that order's
// category flag REFATURAMENTO; the category is outer-joined, so the flag can be null.
const frame::QueryDef& qPedidoRefaturado = queries().add({
    .name = "qPedidoRefaturado",
    .sql = "SELECT pd.sequencial_pedido, cp.refaturamento\n"
           "  FROM zenda_ven.boletim_pedido_refaturado bpr, zenda_ven.boletim_ocorrencia_dev bo,\n"
           "       zenda_ven.pedido pd, zenda_ven.categoria_pedido cp\n"
           " WHERE bo.id_boletim_ocorrencia_dev = bpr.id_boletim_ocorrencia_dev\n"
           "   AND pd.sequencial_pedido = bo.sequencial_pedido\n"
           "   AND cp.sequencial_categoria_pedido(+) = pd.sequencial_categoria_pedido\n"
           "AND bpr.sequencial_pedido = :sequencial_pedido_refaturado ",
});

// Answers a row when any box of the pallet already sits in a return lot of the same return report.
const frame::QueryDef& qPalletJaLido = queries().add({
    .name = "qPalletJaLido",
    .sql = "SELECT 1 FROM zenda_pcp.lote_entrada l\n"
           "WHERE l.id_pallet_expedicao = :id_pallet \n"
           "  AND l.numero_caixa IN (SELECT il.numero_caixa\n"
           "                           FROM zenda_ven.item_lote_devolucao il,"
           " zenda_ven.lote_devolucao ld\n"
           "                          WHERE ld.id_lote_devolucao = il.id_lote_devolucao\n"
           "                            AND ld.id_boletim_ocorrencia_dev ="
           " :id_boletim_ocorrencia_dev)",
});

// Every box on a pallet, in lot-entry order; post receives them one by one by NUMERO_CAIXA, the
// first column.
const frame::QueryDef& tPalletProducao = queries().add({
    .name = "tPalletProducao",
    .sql = "SELECT l.NUMERO_CAIXA, l.ID_LOTE_ENTRADA, l.ID_ITEM_RECEPCAO_PRODUTO, l.CANCELADO,\n"
           "       l.EXPEDIDO, p.CODIGO_PRODUTO, i.ID_RECEPCAO_PRODUTO, it.ID_TABELA_PCP,\n"
           "       (SELECT COUNT(1) FROM zenda_pcp.pallet_pesagem pp\n"
           "         WHERE pp.ID_PALLET = l.ID_PALLET) PALLET_PESAGEM\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto p,\n"
           "       zenda_ven.item_recepcao_produto i, zenda_pcp.item_tabela_pcp it\n"
           " WHERE l.ID_PALLET = :ID_PALLET\n"
           "   AND p.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO\n"
           "   AND i.ID_ITEM_RECEPCAO_PRODUTO(+) = l.ID_ITEM_RECEPCAO_PRODUTO\n"
           "   AND it.ID_ITEM_TABELA_PCP(+) = l.ID_ITEM_TABELA_PCP\n"
           " ORDER BY l.ID_LOTE_ENTRADA",
});

// Active destinations with no chamber, for terminals that may not address a chamber;
// kDestinoComCamara below is the counterpart that requires one.
const char* const kDestinoSemCamara =
    "select 1 from ZENDA_VEN.DESTINO_RECEPCAO_PRODUTO "
    " where ID_DESTINO_RECEPCAO_PRODUTO = :ID_DESTINO "
    "  AND  ID_CAMARA IS NULL AND ATIVO = 1       ";
const char* const kDestinoComCamara =
    "select 1 from ZENDA_VEN.DESTINO_RECEPCAO_PRODUTO "
    " where ID_DESTINO_RECEPCAO_PRODUTO = :ID_DESTINO "
    "  AND  ID_CAMARA IS NOT NULL AND ATIVO = 1       ";

// A missing quantity is stored as 1, missing tares as 0 and a missing report item as 0; every
// other value goes in as bound, nulls included.
const char* const kInsereItemLoteDevolucao =
    "insert into zenda_ven.item_lote_devolucao (id_item_lote_devolucao, id_lote_devolucao,"
    " sequencial_produto, peso, numero_caixa, codigo_sif, data_producao,"
    " codigo_motivo_devolucao_venda, forma_entrada, quantidade, tara_embalagem, tara_caixa,"
    " tara_total, id_boletim_ocorrencia_dev_item, id_destino_devolucao, codigo_almoxarifado,"
    " id_idioma, data_abate, data_validade, id_pallet)"
    " values (:ID_ITEM_LOTE_DEVOLUCAO, :ID_LOTE_DEVOLUCAO, :SEQUENCIAL_PRODUTO, :PESO,"
    " :NUMERO_CAIXA, :CODIGO_SIF, :DATA_PRODUCAO, :CODIGO_MOTIVO_DEVOLUCAO_VENDA, :FORMA_ENTRADA,"
    " nvl(:QUANTIDADE, 1), nvl(:TARA_EMBALAGEM, 0), nvl(:TARA_CAIXA, 0), nvl(:TARA_TOTAL, 0),"
    " nvl(:ID_BOLETIM_OCORRENCIA_DEV_ITEM, 0), :ID_DESTINO_DEVOLUCAO, :CODIGO_ALMOXARIFADO,"
    " :ID_IDIOMA, :DATA_ABATE, :DATA_VALIDADE, :ID_PALLET)";

// Strips only blank spaces from both ends, not tabs or line breaks: "  12 " becomes "12", and an
// all-space text becomes empty.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// Null when the column is absent or the row is past the end, so an empty result reads as null
// fields instead of throwing.
Value field(const db::ResultSet& rs, std::size_t row, const char* name) {
  const int i = rs.column_index(name);
  return i < 0 || row >= rs.rows.size() ? Value() : rs.rows[row][static_cast<std::size_t>(i)];
}

// Posts one returned read into the return lot of its receiving: post loads the return report
// first, and every later lookup through item() reads the report row at current_, which receive_box
// may move to the item that lists the box.
class ReturnPosting {
 public:
  ReturnPosting(TExpedicao& module, db::Connection& c, ReceivingRead& r, Value empresa)
      : module_(module), c_(c), r_(r), empresa_(std::move(empresa)) {}

  void post() {
    report_ = c_.query(tBoletimOcorrenciaDevItem.sql,
                       {{"ID_RECEPCAO_PRODUTO", r_.id("ID_RECEPCAO_PRODUTO")}});
    // A receiving with no report items has nothing to link a return to, so the read is refused
    // before any other check.
    if (report_.rows.empty()) throw frame::Error("Não encontrado B.O para essa recepção!");
    // The SIF is checked against the order of the first report item, since current_ is still 0
    // here.
    check_sif(r_.text("SIF"), r_.id("SEQUENCIAL_PRODUTO"), item("SEQUENCIAL_PEDIDO"));
    // Any entry form other than L posts the read's own values at once, with no box or pallet
    // lookup and no sale checks; an empty SIF is stored as null.
    if (r_.text("FORMA_ENTRADA") != "L") {
      insert({{"SEQUENCIAL_PRODUTO", r_.id("SEQUENCIAL_PRODUTO")},
              {"NUMERO_CAIXA", r_["NUMERO_CAIXA"]},
              {"PESO", r_["PESO"]},
              {"QUANTIDADE", r_["QUANTIDADE"]},
              {"TARA_EMBALAGEM", r_["TARA_EMBALAGEM"]},
              {"TARA_CAIXA", r_["TARA_CAIXA"]},
              {"TARA_TOTAL", r_["TARA_TOTAL"]},
              {"CODIGO_ALMOXARIFADO", r_.id("CODIGO_ALMOXARIFADO")},
              {"DATA_PRODUCAO", r_.date("DATA_PRODUCAO")},
              {"DATA_ABATE", r_.date("DATA_ABATE")},
              {"DATA_VALIDADE", r_.date("DATA_VALIDADE")},
              {"CODIGO_SIF", r_.text("SIF").empty() ? Value() : Value(r_.text("SIF"))}});
      return;
    }
    std::string b = r_.text("CODBAR");
    // A code of 38 or 41 characters ending in A loses that last character; codes of other lengths
    // keep it.
    if ((b.size() == 38 || b.size() == 41) && b.back() == 'A') b.pop_back();
    // A code not starting with P is one box; one starting with P is a pallet whose number follows
    // the P, so "P120" reads pallet 120.
    if (b.rfind("P", 0) != 0) {
      receive_box(b);
      return;
    }
    const Value pallet = pallet_number(b.substr(1));
    const db::ResultSet found = c_.query(tPallet.sql, {{"ID_PALLET", pallet}});
    if (found.rows.empty()) throw frame::Error("Pallet não encontrado");
    const std::string situacao = text_of(field(found, 0, "SITUACAO"));
    // A pallet not in situation E is set to C through tPallet, as a one-row change set whose prior
    // values are the pallet id and the situation just read.
    if (situacao != "E") {
      frame::Table t;
      t.name = "tPallet";
      t.fields = {{.name = "ID_PALLET", .type = db::DataType::Integer},
                  {.name = "SITUACAO", .type = db::DataType::Text}};
      t.rows.push_back(
          {frame::RowState::Modified, {pallet, Value("C")}, {pallet, field(found, 0, "SITUACAO")}});
      t.changes = {0};
      frame::apply_cached_updates(c_, tPallet, t);
    }
    // Refused when any of its boxes already sits in a return lot of this report, which also stops
    // the same pallet from being read twice.
    if (!c_.query(qPalletJaLido.sql,
                  {{"id_pallet", pallet},
                   {"id_boletim_ocorrencia_dev", item("ID_BOLETIM_OCORRENCIA_DEV")}})
             .rows.empty())
      throw frame::Error("Atenção! O Pallet informado já foi lido!");
    const db::ResultSet boxes = c_.query(tPalletProducao.sql, {{"ID_PALLET", pallet}});
    // Each box goes through the full box checks; the first box that fails throws and ends the
    // loop.
    for (const auto& row : boxes.rows) receive_box(text_of(row[0]));
  }

 private:
  // A field of the report item at current_, null when the report lacks that column.
  Value item(const char* name) const { return field(report_, current_, name); }

  // The whole text must be a 64-bit integer: "120" gives 120, while "12A", an empty text or a
  // number out of range all end in the BadArgument error.
  static Value pallet_number(const std::string& text) {
    try {
      std::size_t used = 0;
      const long long n = std::stoll(text, &used);
      if (used == text.size()) return Value(static_cast<std::int64_t>(n));
    } catch (const std::exception&) {
    }
    throw frame::Error("'" + text + "' is not a valid integer value",
                       frame::ErrorKind::BadArgument);
  }

  // The first order of a chain of re-invoices; a chain that comes back on
  // itself is refused instead of followed for ever.
  Value root_order(Value order) {
    // Trace: order 30 re-invoiced order 20, which re-invoiced order 10. The query for 30 gives 20
    // with flag 1, so 20 is recorded and followed; the query for 20 gives 10 with flag 0, and 10
    // is returned.
    std::set<std::int64_t> seen{order.as_integer()};
    for (;;) {
      const db::ResultSet rs =
          c_.query(qPedidoRefaturado.sql, {{"sequencial_pedido_refaturado", order}});
      // No row or a null order means the chain cannot be followed; 0 then makes
      // tLoteEntradaDevolucao accept the box on any invoiced order.
      if (rs.rows.empty()) return Value(std::int64_t(0));
      const Value next = rs.rows[0][0];
      if (next.is_null()) return Value(std::int64_t(0));
      if (number_of(rs.rows[0][1], "REFATURAMENTO") == 0) return next;
      // A chain 30, 20, 30 fails here when 30 comes round again, since 30 was recorded first.
      if (!seen.insert(next.as_integer()).second)
        throw frame::Error("Atenção! Refaturamento circular no pedido " + text_of(next) + "!");
      order = next;
    }
  }

  // Trace: sold SIFs 12 and 34 with read " 34 " pass on the match; sold 12 with read 99 fails
  // listing 12; a single blank sold SIF lets any non-empty read SIF through, while an empty read
  // SIF passes only when the query answers no rows and otherwise ends in the missing-SIF error.
  void check_sif(const std::string& sif, const Value& produto, const Value& pedido) {
    const db::ResultSet sold =
        c_.query(qSifVendido.sql, {{"sequencial_pedido", pedido}, {"sequencial_produto", produto}});
    // When the order sold no box of this product, any SIF is accepted.
    if (sold.rows.empty()) return;
    const std::string s = trimmed(sif);
    bool allowed = sold.rows.size() == 1 && trimmed(text_of(sold.rows[0][0])).empty() && !s.empty();
    std::string list;
    for (const auto& row : sold.rows) {
      const std::string one = trimmed(text_of(row[0]));
      if (one.empty()) continue;
      list += (list.empty() ? "" : ", ") + one;
      if (one == s) allowed = true;
    }
    if (allowed) return;
    if (s.empty()) throw frame::Error("Atenção SIF não informado! Vefique!");
    throw frame::Error(
        "Atenção! SIF não permitido!\rOs produtos vendidos pertencem ao(s) SIF(s):  " + list);
  }

  // Checks one box code against the sale, the report, the terminal and the destination, then
  // inserts it with the sold lot's figures.
  void receive_box(const std::string& t) {
    const std::string k = trimmed(box_number_of(c_, t));
    const Value pedido = item("SEQUENCIAL_PEDIDO");
    // 0 means any invoiced order: a report item with no order searches all of them, and a
    // re-invoiced order searches its first order from root_order instead.
    Value busca(std::int64_t(0));
    if (!pedido.is_null())
      busca = number_of(item("REFATURAMENTO"), "REFATURAMENTO") != 0 ? root_order(pedido) : pedido;
    const db::ResultSet sold =
        c_.query(tLoteEntradaDevolucao.sql, {{"ID_LOTE_DEVOLUCAO", item("ID_LOTE_DEVOLUCAO")},
                                             {"NUMERO_CAIXA", Value(k)},
                                             {"SEQUENCIAL_PEDIDO", busca}});
    if (sold.rows.empty()) {
      // The message names the order only when the search was limited to one.
      if (busca.as_double() == 0) throw frame::Error("Caixa não encontrada!");
      throw frame::Error("Caixa não encontrada no pedido " + text_of(pedido) + "! ");
    }
    // POSSUI_ITENS_SEM_LEITOR is 1 when any report item lacks a box number. When none does, the
    // box must be listed in the report and current_ moves to its item, so the insert links there;
    // otherwise current_ keeps pointing at the item it last held.
    if (number_of(item("POSSUI_ITENS_SEM_LEITOR"), "POSSUI_ITENS_SEM_LEITOR") != 1) {
      const int caixa = report_.column_index("NUMERO_CAIXA");
      bool found = false;
      for (std::size_t i = 0; i < report_.rows.size() && !found; ++i) {
        if (text_of(report_.rows[i][static_cast<std::size_t>(caixa)]) != k) continue;
        current_ = i;
        found = true;
      }
      if (!found)
        throw frame::Error("Caixa não encontrada no Boletim Ocorrência " +
                           text_of(item("ID_BOLETIM_OCORRENCIA_DEV")) + "! ");
    }
    auto box = [&](const char* name) { return field(sold, 0, name); };
    // Refusals in order: manual movement, cancelled box, box already in this return lot, box not
    // shipped.
    if (text_of(box("MOVIMENTACAO_PRODUCAO")) == "M")
      throw frame::Error(
          "Atenção! Produto informado está parametrizado como movimentação manual, verifique o "
          "cadastro do Produto.");
    if (number_of(box("CANCELADO"), "CANCELADO") == 1)
      throw frame::Error("Esta caixa está cancelada. Não será possível recepcioná-la");
    if (number_of(box("DEVOLVIDA"), "DEVOLVIDA") > 0)
      throw frame::Error("Esta caixa está cancelada. Não será possível recepcioná-la!");
    if (number_of(box("EXPEDIDO"), "EXPEDIDO") == 0)
      throw frame::Error("Tipo Devolução inválido! Este produto não foi expedido!");
    // The terminal's chamber flag decides which destinations take returns.
    frame::Query& terminal = module_.query(qParametroTerminal);
    terminal.close();
    abate::select_terminal(terminal, empresa_.is_null() ? 0 : empresa_.as_integer(),
                           r_.text("NOME_TERMINAL"), 0);
    terminal.open();
    const bool camara = number_of(terminal.value("PERMITE_ENDERECAR_CAMARA"), "") == 1;
    // A terminal that may address chambers needs an active destination with a chamber, any other
    // terminal an active one without; the destination comes from the read, not the box.
    if (c_.query(camara ? kDestinoComCamara : kDestinoSemCamara,
                 {{"ID_DESTINO", r_.id("ID_DESTINO_RECEPCAO_PRODUTO")}})
            .rows.empty())
      throw frame::Error("Destino da Recepção inválido!");
    // The box's sold lot, not the read, supplies weight, tares, SIF, warehouse and dates.
    insert({{"SEQUENCIAL_PRODUTO", box("SEQUENCIAL_PRODUTO")},
            {"NUMERO_CAIXA", box("NUMERO_CAIXA")},
            {"PESO", box("PESO")},
            {"QUANTIDADE", box("QUANTIDADE")},
            {"TARA_EMBALAGEM", box("TARA_EMBALAGEM")},
            {"TARA_CAIXA", box("TARA_CAIXA")},
            {"TARA_TOTAL", box("TARA_TOTAL")},
            {"CODIGO_SIF", box("CODIGO_SIF")},
            {"CODIGO_ALMOXARIFADO", box("CODIGO_ALMOXARIFADO")},
            {"DATA_PRODUCAO", box("DATA_PRODUCAO")},
            {"DATA_ABATE", box("DATA_ABATE")},
            {"DATA_VALIDADE", box("DATA_VALIDADE")}});
  }

  // One return item linked to the current report item.
  void insert(db::Params values) {
    // Each item takes a fresh id from zenda_ven.sq_item_lote_devolucao; an empty sequence answer
    // throws through at().
    const db::ResultSet next = frame::next_sequence_value(c_, "zenda_ven.sq_item_lote_devolucao");
    values["ID_ITEM_LOTE_DEVOLUCAO"] = next.rows.at(0).at(0);
    // Lot, report item, return reason and label language come from the report item at current_, so
    // receive_box must have set current_ first.
    values["ID_LOTE_DEVOLUCAO"] = item("ID_LOTE_DEVOLUCAO");
    values["ID_BOLETIM_OCORRENCIA_DEV_ITEM"] = item("ID_BOLETIM_OCORRENCIA_DEV_ITEM");
    values["CODIGO_MOTIVO_DEVOLUCAO_VENDA"] = item("CODIGO_MOTIVO_DEVOLUCAO_VENDA");
    values["ID_IDIOMA"] = item("ID_IDIOMA_ETIQUETA");
    values["FORMA_ENTRADA"] = Value(r_.text("FORMA_ENTRADA"));
    values["ID_DESTINO_DEVOLUCAO"] = r_.id("ID_DESTINO_RECEPCAO_PRODUTO");
    // ID_PALLET is bound null, so items posted from a pallet read carry no pallet id.
    values["ID_PALLET"] = Value();
    // The company is set in the session before every insert, using the company passed to
    // receive_returned, null included.
    c_.execute("BEGIN ZENDA.PKG_ZENDA.SET_EMPRESA(:CODIGO_EMPRESA); END;",
               {{"CODIGO_EMPRESA", empresa_}});
    c_.execute(kInsereItemLoteDevolucao, values);
  }

  TExpedicao& module_;
  db::Connection& c_;
  ReceivingRead& r_;
  Value empresa_;
  db::ResultSet report_;
  // Index into report_ of the item that returns link to; starts at the first item.
  std::size_t current_ = 0;
};

}  // namespace

// Builds a ReturnPosting for this one read and posts it; every refusal surfaces as a frame::Error
// thrown to the caller.
void receive_returned(TExpedicao& module, db::Connection& connection, ReceivingRead& read,
                      const db::Value& codigo_empresa) {
  ReturnPosting(module, connection, read, codigo_empresa).post();
}

}  // namespace services::expedicao
