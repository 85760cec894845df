// TExpedicao: the dock's change sets. A receiving read arrives as a row of
// "tItemRecebimento"; it is never applied as it stands: each row is checked
// against its order and the plant's rules, the box (or every box of a pallet
// label) is worked out, put on a pallet and received as one receiving item.
#include <optional>
#include <vector>

#include "frame/change_applier.h"
#include "frame/delta_application.h"
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/regional.h"
#include "frame/sequence_name.h"
#include "services/shipping/recepcao_leitura.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace {

using db::DataType;
using db::Value;
using expedicao::number_of;
using expedicao::text_of;

// The order a read is posted against: its state and the document its items
// were received with (the first item's; null before the first). One row
// however many boxes the order holds.
const frame::QueryDef& qEstadoRecepcao = expedicao::queries().add({
    .name = "qEstadoRecepcao",
    .sql =
        "select (select it.numero_nota_entrada from zenda_ven.item_recepcao_produto it\n"
        "         where it.id_recepcao_produto = r.id_recepcao_produto\n"
        "           and rownum = 1) numero_nota_entrada,\n"
        "       r.data_encerramento , r.liberada_recepcao , r.utiliza_recepcao_forma_entrada,\n"
        "       r.tipo_recepcao, r.codigo_empresa, r.numero_nota_entrada nota_recepcao, r.serie\n"
        "  from zenda_ven.recepcao_produto r\n"
        " where r.id_recepcao_produto = :id_recepcao_produto",
});

// A box by its number: the local stock lots (with the receiving they came
// from) and the consistency records the sending plant announced. Transfers
// and purchases look at the announcement first.
const frame::QueryDef& tEtiquetaLocalizada = expedicao::queries().add({
    .name = "tEtiquetaLocalizada",
    .sql =
        "SELECT x.ORIGEM, x.PRIORIDADE, x.ID_LOTE_ENTRADA, x.ID_ITEM_RECEPCAO_PRODUTO,\n"
        "       x.ID_RECEPCAO_PRODUTO, x.NUMERO_CAIXA, x.SEQUENCIAL_PRODUTO, x.QUANTIDADE, "
        "x.PESO,\n"
        "       x.DATA_PRODUCAO, x.TARA_EMBALAGEM, x.TARA_CAIXA, x.TARA_TOTAL, x.DATA_ABATE,\n"
        "       x.DATA_VALIDADE, x.CODIGO_SIF, x.CANCELADO, x.DATA_IMPRESSA,\n"
        "       SUM(x.RECEBIDO) OVER (PARTITION BY x.ORIGEM) RECEBIDO,\n"
        "       SUM(x.RECEBIDO_EXPORTACAO) OVER (PARTITION BY x.ORIGEM) RECEBIDO_EXPORTACAO,\n"
        "       SUM(x.DEVOLVIDO) OVER (PARTITION BY x.ORIGEM) DEVOLVIDO,\n"
        "       SUM(x.EXPEDIDO) OVER (PARTITION BY x.ORIGEM) EXPEDIDO,\n"
        "       SUM(x.TEM_RECEPCAO) OVER (PARTITION BY x.ORIGEM) TEM_RECEPCAO,\n"
        "       x.TEM_ITEM_LOTE, x.FATURADO, x.SEQUENCIA_ABATE, x.ID_ESPECIE, x.SEXO, x.ID_IDADE,\n"
        "       x.RESULTADO_CLASSIFICACAO, x.MATURACAO_SANITARIA, x.DIA, x.BANDA_RASTREABILIDADE,\n"
        "       x.ID_RACA, x.MOTIVO_DESCLASSIFICACAO, x.VALOR_PH,\n"
        "       DECODE(LENGTH(x.NUMERO_CAIXA), 16, DECODE(SUBSTR(x.NUMERO_CAIXA, 15, 1), 'A', '1',"
        " 'B', '2', ''), '') BANDA,\n"
        "       p.DIAS_VALIDADE, p.CODIGO_PRODUTO, p.TIPO_CLASSIFICACAO, p.MOVIMENTACAO_PRODUCAO\n"
        "  FROM (SELECT 'LOTE_ENTRADA' ORIGEM, DECODE(:TRANSFERENCIA, 1, 1, 0) PRIORIDADE,\n"
        "               l.ID_LOTE_ENTRADA, l.ID_ITEM_RECEPCAO_PRODUTO, r.ID_RECEPCAO_PRODUTO,\n"
        "               l.NUMERO_CAIXA, l.SEQUENCIAL_PRODUTO, l.QUANTIDADE, l.PESO, "
        "l.DATA_PRODUCAO,\n"
        "               l.TARA_EMBALAGEM, l.TARA_CAIXA, l.TARA_TOTAL, l.DATA_ABATE, "
        "l.DATA_VALIDADE,\n"
        "               l.CODIGO_SIF, NVL(l.CANCELADO, 0) CANCELADO,\n"
        "               NVL(l.DATA_IMPRESSA, l.DATA_PRODUCAO) DATA_IMPRESSA,\n"
        "               SUM(CASE WHEN r.TIPO_RECEPCAO = 'E' AND l.ID_ITEM_PEDIDO_LOTE IS NULL\n"
        "                         AND NVL(l.EXPEDIDO, 0) = 0 THEN 1 ELSE 0 END) RECEBIDO,\n"
        "               SUM(CASE WHEN r.TIPO_RECEPCAO = 'X' THEN 1 ELSE 0 END) "
        "RECEBIDO_EXPORTACAO,\n"
        "               SUM(CASE WHEN r.TIPO_RECEPCAO = 'D' AND NVL(l.EXPEDIDO, 0) = 0\n"
        "                        THEN 1 ELSE 0 END) DEVOLVIDO,\n"
        "               SUM(CASE WHEN NVL(l.EXPEDIDO, 0) = 1 OR l.ID_ITEM_PEDIDO_LOTE IS NOT NULL\n"
        "                        THEN 1 ELSE 0 END) EXPEDIDO,\n"
        "               COUNT(r.ID_RECEPCAO_PRODUTO) TEM_RECEPCAO,\n"
        "               (SELECT COUNT(1) FROM zenda_ven.item_pedido_lote ipl, "
        "zenda_pcp.lote_entrada l2\n"
        "                 WHERE ipl.NUMERO_CAIXA = l.NUMERO_CAIXA\n"
        "                   AND l2.ID_ITEM_PEDIDO_LOTE = ipl.ID_ITEM_PEDIDO_LOTE) TEM_ITEM_LOTE,\n"
        "               (SELECT COUNT(1) FROM zenda_ven.item_pedido_lote ipl, "
        "zenda_ven.item_pedido ip,\n"
        "                       zenda_ven.pedido pd\n"
        "                 WHERE ipl.NUMERO_CAIXA = l.NUMERO_CAIXA\n"
        "                   AND ip.SEQUENCIAL_ITEM_PEDIDO = ipl.SEQUENCIAL_ITEM_PEDIDO\n"
        "                   AND pd.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
        "                   AND (pd.SITUACAO = 'F' OR (pd.SITUACAO = 'C' AND EXISTS\n"
        "                        (SELECT 1 FROM zenda_mat.nota_saida ns\n"
        "                          WHERE ns.SEQUENCIAL_PEDIDO = pd.SEQUENCIAL_PEDIDO)))) "
        "FATURADO,\n"
        "               NULL SEQUENCIA_ABATE, NULL ID_ESPECIE, NULL SEXO, NULL ID_IDADE,\n"
        "               NULL RESULTADO_CLASSIFICACAO, NULL MATURACAO_SANITARIA, NULL DIA,\n"
        "               NULL BANDA_RASTREABILIDADE, NULL ID_RACA, NULL MOTIVO_DESCLASSIFICACAO,\n"
        "               NULL VALOR_PH\n"
        "          FROM zenda_pcp.lote_entrada l, zenda_ven.item_recepcao_produto it,\n"
        "               zenda_ven.recepcao_produto r\n"
        "         WHERE l.NUMERO_CAIXA = :NUMERO_CAIXA\n"
        "           AND it.ID_ITEM_RECEPCAO_PRODUTO(+) = l.ID_ITEM_RECEPCAO_PRODUTO\n"
        "           AND r.ID_RECEPCAO_PRODUTO(+) = it.ID_RECEPCAO_PRODUTO\n"
        "           AND NVL(R.CODIGO_EMPRESA,0)    = DECODE(R.CODIGO_EMPRESA,NULL,"
        "NVL(R.CODIGO_EMPRESA,0),:CODIGO_EMPRESA)\n"
        "         GROUP BY l.ID_LOTE_ENTRADA, l.ID_ITEM_RECEPCAO_PRODUTO, r.ID_RECEPCAO_PRODUTO,\n"
        "               l.NUMERO_CAIXA, l.SEQUENCIAL_PRODUTO, l.QUANTIDADE, l.PESO, "
        "l.DATA_PRODUCAO,\n"
        "               l.TARA_EMBALAGEM, l.TARA_CAIXA, l.TARA_TOTAL, l.DATA_ABATE, "
        "l.DATA_VALIDADE,\n"
        "               l.CODIGO_SIF, l.CANCELADO, l.DATA_IMPRESSA\n"
        "        UNION ALL\n"
        "        SELECT 'CONSISTENCIA', DECODE(:TRANSFERENCIA, 1, 0, 1), c.ID_LOTE_ENTRADA,\n"
        "               c.ID_ITEM_RECEPCAO_PRODUTO,\n"
        "               (SELECT it.ID_RECEPCAO_PRODUTO FROM zenda_ven.item_recepcao_produto it\n"
        "                 WHERE it.ID_ITEM_RECEPCAO_PRODUTO = c.ID_ITEM_RECEPCAO_PRODUTO),\n"
        "               c.NUMERO_CAIXA, c.SEQUENCIAL_PRODUTO, c.QUANTIDADE, c.PESO, "
        "c.DATA_PRODUCAO,\n"
        "               c.TARA_EMBALAGEM, c.TARA_CAIXA, c.TARA_TOTAL, c.DATA_ABATE, "
        "c.DATA_VALIDADE,\n"
        "               c.CODIGO_SIF, 0, NVL(c.DATA_IMPRESSA, c.DATA_PRODUCAO), 0, 0, 0, 0, 0, 0, "
        "0,\n"
        "               c.SEQUENCIA_ABATE, c.ID_ESPECIE, c.SEXO, c.ID_IDADE, "
        "c.RESULTADO_CLASSIFICACAO,\n"
        "               c.MATURACAO_SANITARIA, c.DIA, c.BANDA_RASTREABILIDADE, c.ID_RACA,\n"
        "               c.MOTIVO_DESCLASSIFICACAO, c.VALOR_PH\n"
        "          FROM ZENDA_VEN.CONSISTENCIA_ITEM_RECEPCAO c\n"
        "         WHERE c.NUMERO_CAIXA = :NUMERO_CAIXA\n"
        "           AND c.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA) x,\n"
        "       ZENDA_VEN.PRODUTO p\n"
        " WHERE p.SEQUENCIAL_PRODUTO = x.SEQUENCIAL_PRODUTO\n"
        " ORDER BY x.PRIORIDADE, x.ID_LOTE_ENTRADA, x.DATA_PRODUCAO DESC",
});

// The boxes the sending plant announced on one pallet for this company, in announcement order.
// `label_path` takes each box number from column 0.
const frame::QueryDef& tItensConsistenciaPallet = expedicao::queries().add({
    .name = "tItensConsistenciaPallet",
    .sql = "SELECT c.NUMERO_CAIXA, c.ID_LOTE_ENTRADA, c.ID_ITEM_RECEPCAO_PRODUTO, "
           "c.SEQUENCIAL_PRODUTO\n"
           "  FROM ZENDA_VEN.CONSISTENCIA_ITEM_RECEPCAO c\n"
           " WHERE c.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA\n"
           "   AND c.ID_PALLET = :ID_PALLET\n"
           " ORDER BY c.ID_CONSISTENCIA_ITEM_RECEPCAO",
});

// Open pallets without an address that still take boxes; the order's latest
// pallet first among equals.
const frame::QueryDef& qBuscaPallet = expedicao::queries().add({
    .name = "qBuscaPallet",
    .sql =
        "SELECT y.* FROM (\n"
        "SELECT x.ID_PALLET, x.SITUACAO, x.QUANTIDADE_PADRAO, x.QUANTIDADE_CAIXAS,\n"
        "       CASE WHEN x.QUANTIDADE_PADRAO - x.QUANTIDADE_CAIXAS > 0\n"
        "            THEN x.QUANTIDADE_PADRAO - x.QUANTIDADE_CAIXAS ELSE 0 END RESTANTE,\n"
        "       x.ULTIMO_PALLET_RECEPCAO, x.SITUACAO_DESCRICAO\n"
        "  FROM (SELECT pl.ID_PALLET, pl.SITUACAO, NVL(pl.QUANTIDADE_PADRAO, 0) "
        "QUANTIDADE_PADRAO,\n"
        "               (SELECT NVL(SUM(DECODE(p.forma_movimentacao , 'L', l.quantidade, 1)), 0)"
        " FROM zenda_pcp.lote_entrada l, zenda_ven.produto p\n"
        "                 WHERE p.sequencial_produto = l.sequencial_produto\n"
        "                   AND l.id_pallet = pl.id_pallet\n"
        "                   AND l.expedido = 0\n"
        "                   AND l.cancelado = 0\n"
        "                   AND l.id_item_pedido_lote is null) QUANTIDADE_CAIXAS,\n"
        "               (SELECT MAX(it.ID_PALLET) FROM zenda_ven.item_recepcao_produto it\n"
        "                 WHERE it.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO) "
        "ULTIMO_PALLET_RECEPCAO,\n"
        "               DECODE(pl.SITUACAO, 'I', 'Incompleto', 'Completo') SITUACAO_DESCRICAO\n"
        "          FROM zenda_pcp.pallet pl\n"
        "         WHERE pl.ID_ENDERECO_ALMOXARIFADO IS NULL\n"
        "           AND pl.SITUACAO IN ('C', 'I')\n"
        "           AND (:ID_PALLET = 0 OR pl.ID_PALLET = :ID_PALLET)\n"
        "           AND (:SEQUENCIAL_PRODUTO = 0 OR pl.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)\n"
        "           AND (:CODIGO_ALMOXARIFADO = 0 OR pl.CODIGO_ALMOXARIFADO = "
        ":CODIGO_ALMOXARIFADO)\n"
        "           AND (:ORIGEM = '0' OR pl.ORIGEM = :ORIGEM)\n"
        "           AND (:ID_RECEPCAO_PRODUTO = 0 OR EXISTS\n"
        "                (SELECT 1 FROM zenda_ven.item_recepcao_produto it\n"
        "                  WHERE it.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "                    AND it.ID_PALLET = pl.ID_PALLET))) x) y\n"
        " WHERE y.RESTANTE > 0\n"
        " ORDER BY y.ID_PALLET DESC,\n"
        "          DECODE(y.ID_PALLET, y.ULTIMO_PALLET_RECEPCAO, 0, 1), y.SITUACAO",
});

// The pallet model that gives a new pallet its type, quantities, layouts and dismantling flag.
const frame::QueryDef& qModeloPallet = expedicao::queries().add({
    .name = "qModeloPallet",
    .sql =
        "SELECT m.ID_MODELO_PALLET, m.DESCRICAO, m.TIPO, m.DESMONTAR_PALLET, m.ID_LAYOUT_PALLET,\n"
        "       m.ID_LAYOUT_CAIXA, m.QUANTIDADE_PADRAO, m.QUANTIDADE_MINIMA, m.QUANTIDADE_MAXIMA\n"
        "  FROM zenda_pcp.modelo_pallet m\n"
        " WHERE m.ID_MODELO_PALLET = :ID_MODELO_PALLET",
});

// The pallet's product and maximum, plus a count of every lot row on it, cancelled or shipped ones
// included.
const frame::QueryDef& qPalletManual = expedicao::queries().add({
    .name = "qPalletManual",
    .sql = "SELECT SEQUENCIAL_PRODUTO, QUANTIDADE_MAXIMA, (SELECT COUNT(1) FROM"
           " ZENDA_PCP.LOTE_ENTRADA LE WHERE ID_PALLET = :ID_PALLET ) QTDE_CAIXAS_PALLET\n"
           "  FROM ZENDA_PCP.PALLET WHERE ID_PALLET = :ID_PALLET",
});

// Any row means the box is already in stock, neither cancelled nor shipped; the manual path then
// refuses it.
const frame::QueryDef& qCaixaEmEstoque = expedicao::queries().add({
    .name = "qCaixaEmEstoque",
    .sql = "SELECT 1 FROM ZENDA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :NUMERO_CAIXA\n"
           "   AND CANCELADO = 0 AND EXPEDIDO = 0",
});

// Any row means this box number is already an item of this order.
const frame::QueryDef& qCaixaNaRecepcao = expedicao::queries().add({
    .name = "qCaixaNaRecepcao",
    .sql = "select r.id_recepcao_produto from zenda_ven.item_recepcao_produto it,"
           " zenda_ven.recepcao_produto r\n"
           " where r.id_recepcao_produto = :id_recepcao_produto\n"
           "   and it.id_recepcao_produto = r.id_recepcao_produto\n"
           "   and it.numero_caixa = :numero_caixa",
});

// Any row means the box was announced under the order's document number and series.
const frame::QueryDef& qConsistenciaDocumento = expedicao::queries().add({
    .name = "qConsistenciaDocumento",
    .sql = "SELECT 1 FROM ZENDA_VEN.CONSISTENCIA_ITEM_RECEPCAO C\n"
           " WHERE C.NUMERO_CAIXA = :NUMERO_CAIXA\n"
           "   AND C.NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO\n"
           "   AND C.SERIE = :SERIE",
});

// Any row means the box was on an order invoiced by the outgoing invoice linked to this receiving
// order.
const frame::QueryDef& qCaixaNotaSaida = expedicao::queries().add({
    .name = "qCaixaNotaSaida",
    .sql = "SELECT 1 FROM ZENDA_VEN.ITEM_PEDIDO_LOTE IPL, ZENDA_VEN.ITEM_PEDIDO IP,"
           " ZENDA_VEN.PEDIDO P, ZENDA_MAT.NOTA_SAIDA NS, ZENDA_VEN.RECEPCAO_PRODUTO RP\n"
           " WHERE NS.SEQUENCIAL_NOTA_SAIDA = RP.SEQUENCIAL_NOTA_SAIDA\n"
           "   AND P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
           "   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
           "   AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
           "   AND RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
           "   AND IPL.NUMERO_CAIXA = :NUMERO_CAIXA",
});

// PL/SQL block run once for each inserted item when the stock type is "P".
const char* const kConsumo =
    " begin "
    "zenda_pcp.pkg_lote_entrada.GERAR_CONSUMO_OORDEM_CARREGMTO(  :id_tabela_pcp,"
    " :id_item_recepcao_produto ); end; ";

// Shipping change sets are taken once the loading posting is in this server.
const char* const kEntradaExpedicaoPendente =
    "ApplyChanges: %s ainda não disponível neste servidor";

// `rfind` from position 0 can only match at the start, so this is a pure prefix test.
bool starts_with(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Only spaces are removed, from both ends; tabs and other whitespace stay.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// The first row of a result as named values.
struct FirstRow {
  // Not owned: the result set must outlive the FirstRow.
  const db::ResultSet* rs = nullptr;
  bool found() const { return rs && !rs->rows.empty(); }
  // A missing row, a missing column and a null value all give a null Value, so callers cannot tell
  // them apart.
  Value operator[](const char* name) const {
    if (!found()) return Value();
    const int i = rs->column_index(name);
    return i < 0 ? Value() : rs->rows[0][static_cast<std::size_t>(i)];
  }
};

}  // namespace

namespace expedicao {

// Holds references to the table and row, which must outlive the read.
ReceivingRead::ReceivingRead(const frame::Table& table, const frame::Row& row,
                             const frame::RegionalSettings& regional)
    : table_(table), row_(row), regional_(regional) {}

// Values stored by `set()` win over the row. A field the table lacks, or one beyond the row's
// values, reads as null.
Value ReceivingRead::operator[](const char* field) const {
  auto it = overrides_.find(field);
  if (it != overrides_.end()) return it->second;
  const int i = table_.field_index(field);
  if (i < 0 || static_cast<std::size_t>(i) >= row_.current.size()) return Value();
  return row_.current[static_cast<std::size_t>(i)];
}

std::string ReceivingRead::text(const char* field) const {
  return text_of((*this)[field]);
}
double ReceivingRead::number(const char* field) const {
  return number_of((*this)[field], field);
}

// Null or empty text gives null. Anything else is converted to a number by `number_of`, which is
// given the field name, and then made an identifier.
Value ReceivingRead::id(const char* field) const {
  const Value v = (*this)[field];
  if (v.is_null() || (v.is_text() && v.text().empty())) return Value();
  return frame::identifier_value(number_of(v, field));
}

// Null and date-time values pass through, and empty text gives null. Other text is parsed with the
// regional settings; any other value, or text that does not parse, throws BadArgument.
Value ReceivingRead::date(const char* field) const {
  const Value v = (*this)[field];
  if (v.is_null() || v.is_datetime()) return v;
  if (v.is_text()) {
    if (v.text().empty()) return Value();
    if (auto d = frame::parse_datetime(v.text(), regional_)) return Value(*d);
  }
  throw frame::Error("'" + v.as_text() + "' is not a valid date", frame::ErrorKind::BadArgument);
}

// Later reads of this field see the stored value. The underlying row is never changed.
void ReceivingRead::set(const char* field, Value value) {
  overrides_[field] = std::move(value);
}

// The values a read brings in are checked before anything is looked up.
void check_reads(const frame::Table& reads, const frame::RegionalSettings& regional) {
  // Every posted field name must match a `tItemRecebimento` field under `names_equal`. Otherwise
  // the whole change set is refused before any row is read.
  for (const auto& f : reads.fields) {
    bool known = false;
    for (const auto& d : tItemRecebimento.fields)
      known = known || frame::names_equal(d.name, f.name);
    if (!known)
      throw frame::Error("Field '" + f.name + "' is not a field of tItemRecebimento",
                         frame::ErrorKind::BadArgument);
  }
  // Every row that is not deleted has its date and numeric fields converted now, results unused. A
  // bad value thus fails the change set before any read is posted.
  for (const auto& row : reads.rows) {
    if (row.state == frame::RowState::Deleted) continue;
    ReceivingRead r(reads, row, regional);
    for (const auto& d : tItemRecebimento.fields) {
      if (d.type == DataType::DateTime) r.date(d.name.c_str());
      if (d.type == DataType::Integer || d.type == DataType::Decimal) r.number(d.name.c_str());
    }
  }
}

}  // namespace expedicao

// One read being posted: the order it belongs to and the connection it runs on.
class ReceivingPosting {
 public:
  // One instance per read. It holds references to the module, connection and read, and gathers the
  // order's values and the inserted item ids while posting.
  ReceivingPosting(TExpedicao& module, db::Connection& c, expedicao::ReceivingRead& r)
      : module_(module), c_(c), r_(r) {}

  // Checks the read against its order, sends returns to `receive_returned`, then posts either the
  // label path or the manual path. Consumption is booked only after all items are inserted.
  void post() {
    const std::string codbar = r_.text("CODBAR");
    // The order decides how the read is checked: its type and company, not
    // the ones the terminal copied into the row.
    const db::ResultSet estado =
        c_.query(qEstadoRecepcao.sql, {{"id_recepcao_produto", r_.id("ID_RECEPCAO_PRODUTO")}});
    const FirstRow order{&estado};
    // Defaults from the row. They are replaced by the order's values when the order is found; if
    // it is not found, the order checks are skipped entirely.
    tipo_ = r_.text("TIPO_RECEPCAO");
    empresa_ = r_.id("CODIGO_EMPRESA");
    if (order.found()) {
      const std::string nota = text_of(order["NUMERO_NOTA_ENTRADA"]);
      // The first item's document number binds the whole order: once an item went in with "123", a
      // read carrying "124" is refused. A blank number on the order binds nothing.
      if (nota != r_.text("NUMERO_NOTA_ENTRADA") && !trimmed(nota).empty())
        throw frame::Error("Atenção! Itens foram recepcionados com o número de documento " + nota +
                           " ! Somente será permitido recepcionar com este número de documento!");
      // A null release flag counts as released; only an explicit 0 refuses the read.
      if (!order["LIBERADA_RECEPCAO"].is_null() && order["LIBERADA_RECEPCAO"].as_integer() == 0)
        throw frame::Error("Atenção! Esta Recepção não esta liberada!");
      if (!trimmed(text_of(order["DATA_ENCERRAMENTO"])).empty())
        throw frame::Error("Atenção! Esta Recepção já foi encerrada!");
      // Only exactly 1 sets the flag, which `programmed()` sends as `PRODUTO_NAO_PROGRAMADO`.
      forma_entrada_state_ = number_of(order["UTILIZA_RECEPCAO_FORMA_ENTRADA"], "") == 1 ? 1 : 0;
      if (!order["TIPO_RECEPCAO"].is_null()) tipo_ = text_of(order["TIPO_RECEPCAO"]);
      if (!order["CODIGO_EMPRESA"].is_null()) empresa_ = order["CODIGO_EMPRESA"];
      nota_recepcao_ = order["NOTA_RECEPCAO"];
      serie_ = order["SERIE"];
    }
    // A return order leaves here: neither the label nor the manual path runs, and no consumption
    // is booked.
    if (tipo_ == "D") {
      expedicao::receive_returned(module_, c_, r_, empresa_);
      return;
    }
    // A label read takes the label path unless its barcode starts with "FO". Every other read,
    // including any with an entry form other than "L", takes the manual path.
    if (r_.text("FORMA_ENTRADA") == "L" && !starts_with(codbar, "FO"))
      label_path(codbar);
    else
      manual_path();
    // Each item received for production stock is booked as consumed.
    if (r_.text("TIPO_ESTOQUE") == "P" && r_.number("ID_TABELA_PCP") != 0)
      for (const Value& item : inserted_)
        c_.execute(kConsumo,
                   {{"id_tabela_pcp", r_.id("ID_TABELA_PCP")}, {"id_item_recepcao_produto", item}});
  }

 private:
  // A 38- or 41-character label ending in 'A' loses that last character. A label not starting with
  // "P" is then one box; a "P" label names a pallet whose announced boxes are all received.
  void label_path(std::string b) {
    if ((b.size() == 38 || b.size() == 41) && b.back() == 'A') b.pop_back();
    if (!starts_with(b, "P")) {
      resolve_label(b, false);
      return;
    }
    const std::string number_text = b.substr(1);
    // For example, "P65100" gives pallet 65100.
    const Value pallet = pallet_number(number_text);
    const db::ResultSet found = c_.query(expedicao::tPallet.sql, {{"ID_PALLET", pallet}});
    // An unknown pallet is accepted only on a transfer. Its number is stored on the read so that
    // each box's `resolve_label` uses it as `ID_PALLET`.
    if (found.rows.empty()) {
      if (tipo_ != "E") throw frame::Error("Pallet não encontrado");
      r_.set("ID_PALLET", pallet);  // the transferred pallet keeps its number
    } else {
      close_pallet(found);
    }
    const db::ResultSet boxes = c_.query(tItensConsistenciaPallet.sql,
                                         {{"CODIGO_EMPRESA", empresa_}, {"ID_PALLET", pallet}});
    // A pallet label with no announced boxes is refused, so it never posts an empty pallet.
    if (boxes.rows.empty())
      throw frame::Error("Itens do Pallet não encontrado nos dados de consistencia");
    // Each announced box is resolved with `from_pallet` set, so each gets its own sequence id.
    for (const auto& row : boxes.rows) resolve_label(text_of(row[0]), true);
  }

  // The whole text must be an integer. For example "65100" gives 65100, while "651X" stops at 3 of
  // 4 characters and throws. An out-of-range or non-numeric text throws from `stoll` and reaches
  // the same BadArgument.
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

  // A pallet that takes a further box is complete, unless already shipped.
  void close_pallet(const db::ResultSet& pallet) {
    const FirstRow p{&pallet};
    if (text_of(p["SITUACAO"]) == "E") return;
    frame::Table t;
    t.name = "tPallet";
    t.fields = {{.name = "ID_PALLET", .type = DataType::Integer},
                {.name = "SITUACAO", .type = DataType::Text}};
    t.rows.push_back(
        {frame::RowState::Modified, {p["ID_PALLET"], Value("C")}, {p["ID_PALLET"], p["SITUACAO"]}});
    t.changes = {0};
    frame::apply_cached_updates(c_, expedicao::tPallet, t);
  }

  // The programmed item for the product on this order. No row refuses the read; the caller uses
  // the first row's pallet settings.
  db::ResultSet programmed(const Value& produto) {
    const db::ResultSet p =
        c_.query(expedicao::qValidaProdutoProgramadoRecepcao.sql,
                 {{"SEQUENCIAL_PRODUTO", produto},
                  {"ID_RECECPAO_PRODUTO", r_.id("ID_RECEPCAO_PRODUTO")},
                  {"PRODUTO_NAO_PROGRAMADO", Value(std::int64_t(forma_entrada_state_))},
                  {"FORMA_ENTRADA", Value(r_.text("FORMA_ENTRADA"))}});
    if (p.rows.empty())
      throw frame::Error("Etiqueta não esta programada ou não possui registros de transferência");
    return p;
  }

  // Delegates the one-third-of-life rule to `life_control_allows` with the company, the
  // connection's user, the validity days and the production date.
  void check_life(const Value& dias, const Value& producao) {
    // The permission is the connected operator's, whatever the row says.
    if (!expedicao::life_control_allows(c_, empresa_, c_.user_name(), dias, producao))
      throw frame::Error(
          "Produto já atingiu 1/3 de vida! Usuário sem pemissão para realizar a entrada desse "
          "Produto!");
  }

  // Finds the box by number and refuses it if it is manual-only, already read, cancelled, already
  // received, unprogrammed, a product mismatch, already on this order, unannounced or too old. It
  // then picks a pallet and inserts one item.
  void resolve_label(const std::string& t, bool from_pallet) {
    // Every lookup below uses this box number, not the raw label text.
    const std::string k = trimmed(expedicao::box_number_of(c_, t));
    // For transfers and "C" orders the announcement sorts first (priority 0) and the local lot
    // second; for other types the order is reversed. `FirstRow` then takes the first row.
    const Value transferencia(std::int64_t(tipo_ == "E" || tipo_ == "C" ? 1 : 0));
    const db::ResultSet found = c_.query(tEtiquetaLocalizada.sql, {{"TRANSFERENCIA", transferencia},
                                                                   {"NUMERO_CAIXA", Value(k)},
                                                                   {"CODIGO_EMPRESA", empresa_}});
    const FirstRow l{&found};
    // Type "D" never reaches this point, because `post()` returns before it, so only "N" relaxes
    // the two checks below.
    const bool devolucao = tipo_ == "N" || tipo_ == "D";
    if (text_of(l["MOVIMENTACAO_PRODUCAO"]) == "M")
      throw frame::Error(
          "Operação não permitida. Produto informado está parametrizado como \"Movimentação "
          "Manual\"");
    if (!l["ID_ITEM_RECEPCAO_PRODUTO"].is_null() && !devolucao)
      throw frame::Error("Esta etiqueta ( " + text_of(l["NUMERO_CAIXA"]) +
                         ") já foi lida na Ordem de Recebimento " +
                         text_of(l["ID_RECEPCAO_PRODUTO"]) + ".");
    if (number_of(l["CANCELADO"], "CANCELADO") == 1)
      throw frame::Error("Esta etiqueta está CANCELADA. Não será possível recepcioná-la");
    // `RECEBIDO` is summed over all rows of the same origin, so any received lot row with that box
    // number counts.
    if (number_of(l["RECEBIDO"], "RECEBIDO") != 0 && !devolucao)
      throw frame::Error("Esta etiqueta já foi recebida. Não será possível recepcioná-la");
    // With an origin set, the programme is checked for the origin rather than for the label's
    // product, and the composition list is read for that origin.
    const Value origem = r_.id("SEQUENCIAL_PRODUTO_ORIGEM");
    const bool sem_origem = origem.is_null() || origem.as_double() == 0;
    const db::ResultSet p_rows = programmed(sem_origem ? l["SEQUENCIAL_PRODUTO"] : origem);
    const FirstRow p{&p_rows};
    const double produto_l = number_of(l["SEQUENCIAL_PRODUTO"], "SEQUENCIAL_PRODUTO");
    // Without a composition, an informed product of 0 means none was informed, so any label
    // product passes.
    if (r_.number("POSSUI_COMPOSICAO") != 1) {
      const double informado = r_.number("SEQUENCIAL_PRODUTO_INFORMADO");
      if (informado != 0 && informado != produto_l)
        throw frame::Error(
            "Atenção! Produto informado para a leitura não corresponde ao da etiqueta lida.");
    } else {
      // With a composition, the label's product must match column 2 of one of the origin's
      // composition rows.
      const db::ResultSet leaves = c_.query(expedicao::qProdutoProgramadoComposicao.sql,
                                            {{"SEQUENCIAL_PRODUTO_ORIGEM", origem}});
      bool listed = false;
      for (const auto& row : leaves.rows)
        listed = listed || number_of(row[2], "SEQUENCIAL_PRODUTO") == produto_l;
      if (!listed)
        throw frame::Error("Este produto da etiqueta lida, não esta cadastrado na composição");
    }
    // The box number cut from the label, not the label's text: a longer
    // label would never match the items and announcements.
    if (!c_.query(qCaixaNaRecepcao.sql, {{"id_recepcao_produto", r_.id("ID_RECEPCAO_PRODUTO")},
                                         {"numero_caixa", Value(k)}})
             .rows.empty())
      throw frame::Error("Atenção! Esta caixa já foi recepcionada nesta Ordem de Recebimento!");
    // Other types need an announcement under the order's document and series; type "N" needs the
    // box on the order's outgoing invoice instead.
    if (tipo_ != "N") {
      if (c_.query(qConsistenciaDocumento.sql, {{"NUMERO_CAIXA", Value(k)},
                                                {"NUMERO_DOCUMENTO", nota_recepcao_},
                                                {"SERIE", serie_}})
              .rows.empty())
        throw frame::Error("Atenção! A caixa lida não possui Consistência Recepção!");
    } else if (c_.query(qCaixaNotaSaida.sql, {{"ID_RECEPCAO_PRODUTO", r_.id("ID_RECEPCAO_PRODUTO")},
                                              {"NUMERO_CAIXA", Value(k)}})
                   .rows.empty()) {
      throw frame::Error(
          "Atenção! A caixa lida não foi expedida para a Nota Fiscal Saída informada na Ordem de "
          "Recebimento!");
    }
    // Uses the validity days and production date found for the box, not those typed at the
    // terminal.
    check_life(l["DIAS_VALIDADE"], l["DATA_PRODUCAO"]);

    Value pallet;  // null: the item goes on no pallet
    // Only a programmed item with `PALETIZAR` 1 gets a pallet; otherwise the item is inserted with
    // a null pallet.
    if (number_of(p["PALETIZAR"], "PALETIZAR") == 1) {
      const std::string tipo_pallet = text_of(p["TIPO_PALLET"]);
      const double modelo = number_of(p["ID_MODELO_PALLET"], "ID_MODELO_PALLET");
      const Value id_pallet = r_.id("ID_PALLET");
      const double r_pallet = id_pallet.is_null() ? 0 : id_pallet.as_double();
      // Outside transfers, a pallet is found or made from the model only when the pallet type is
      // not "M", a model is set and the read names no pallet. Otherwise the read's pallet,
      // possibly null, is used.
      if (tipo_ != "E") {
        if (tipo_pallet != "M" && modelo > 0 && r_pallet <= 0)
          pallet = find_or_create_pallet(Value(std::int64_t(0)), p["ID_MODELO_PALLET"],
                                         l["SEQUENCIAL_PRODUTO"]);
        else
          pallet = id_pallet;
      } else {
        // For a transferred pallet label not yet known, the first box finds no pallet and creates
        // it, with its number, in state "I". Each later box then finds it and `close_pallet` sets
        // it to "C".
        const db::ResultSet existing = c_.query(expedicao::tPallet.sql, {{"ID_PALLET", id_pallet}});
        if (existing.rows.empty()) {
          if (tipo_pallet != "M" && modelo > 0)
            pallet = find_or_create_pallet(id_pallet.is_null() ? Value(std::int64_t(0)) : id_pallet,
                                           p["ID_MODELO_PALLET"], l["SEQUENCIAL_PRODUTO"]);
          else
            throw frame::Error(
                "Pallet não localizado! Configure o Item Programado para Paletizar -> Gerar "
                "Pallet conforme modelo!");
        } else {
          pallet = id_pallet;
          close_pallet(existing);
        }
      }
    }

    // The terminal's id is kept only for a single label read. Every box of a pallet, and any
    // barcode starting with "P", gets the next value of the item sequence.
    Value id = from_pallet ? Value() : r_.id("ID_ITEM_RECEPCAO_PRODUTO");
    if (from_pallet || starts_with(r_.text("CODBAR"), "P")) {
      const db::ResultSet next =
          frame::next_sequence_value(c_, "ZENDA_VEN.SQ_ITEM_RECEPCAO_PRODUTO");
      id = next.rows.at(0).at(0);
    }
    // The order and terminal fields come from the read with their declared types. The box fields
    // come from the label row, with `SIF` taken from `CODIGO_SIF`.
    Item item;
    item.add("ID_ITEM_RECEPCAO_PRODUTO", id);
    copy_from_read(item, {"ID_RECEPCAO_PRODUTO", "FORMA_ENTRADA", "ID_DESTINO_RECEPCAO_PRODUTO",
                          "CODIGO_ALMOXARIFADO", "USUARIO", "NOME_TERMINAL", "NUMERO_NOTA_ENTRADA",
                          "DATA_RECEPCIONADA", "SEQUENCIAL_PRODUTO_ORIGEM", "ID_CAMARA",
                          "ID_ENDERECO_ALMOXARIFADO"});
    for (const char* f :
         {"NUMERO_CAIXA", "SEQUENCIAL_PRODUTO", "QUANTIDADE", "PESO", "DATA_PRODUCAO",
          "TARA_EMBALAGEM", "TARA_CAIXA", "TARA_TOTAL", "DATA_ABATE", "DATA_VALIDADE"})
      item.add(f, l[f]);
    item.add("SIF", l["CODIGO_SIF"]);
    item.add("ID_RECEPCAO_ITEM_PROGRAMADO", p["ID_RECEPCAO_ITEM_PROGRAMADO"]);
    item.add("ID_PALLET", pallet);
    insert(item);
  }

  // Reuses the first open pallet, filtered by this order, product, warehouse and origin "R", that
  // has room and a number at least the order's latest pallet. Otherwise it opens a new pallet from
  // the model.
  Value find_or_create_pallet(const Value& numero, const Value& modelo, const Value& produto) {
    const db::ResultSet open =
        c_.query(qBuscaPallet.sql, {{"ID_RECEPCAO_PRODUTO", r_.id("ID_RECEPCAO_PRODUTO")},
                                    {"ID_PALLET", numero},
                                    {"SEQUENCIAL_PRODUTO", produto},
                                    {"CODIGO_ALMOXARIFADO", r_.id("CODIGO_ALMOXARIFADO").is_null()
                                                                ? Value(std::int64_t(0))
                                                                : r_.id("CODIGO_ALMOXARIFADO")},
                                    {"ORIGEM", Value("R")}});
    const int id_col = open.column_index("ID_PALLET");
    const int rest_col = open.column_index("RESTANTE");
    const int last_col = open.column_index("ULTIMO_PALLET_RECEPCAO");
    // Rows come highest id first. With the order's latest pallet at 40, pallet 41 with 3 places
    // left is taken, while pallet 39 would be passed over.
    for (const auto& row : open.rows) {
      const double last = number_of(row[static_cast<std::size_t>(last_col)], "ULTIMO_PALLET");
      if (number_of(row[static_cast<std::size_t>(rest_col)], "RESTANTE") > 0 &&
          number_of(row[static_cast<std::size_t>(id_col)], "ID_PALLET") >= last)
        return row[static_cast<std::size_t>(id_col)];
    }
    const db::ResultSet model = c_.query(qModeloPallet.sql, {{"ID_MODELO_PALLET", modelo}});
    if (model.rows.empty()) throw frame::Error("Informe o modelo do Pallet");
    const FirstRow m{&model};
    // A given non-zero number is kept. Null or 0 draws the next value of `SQ_PALLET`.
    Value id = numero;
    if (id.is_null() || id.as_double() == 0)
      id = c_.query("SELECT ZENDA_PCP.SQ_PALLET.NEXTVAL ID FROM DUAL").rows.at(0).at(0);
    Item pallet;
    pallet.add("ID_PALLET", id);
    // Only a model of type "P" ties the new pallet to the product.
    if (text_of(m["TIPO"]) == "P") pallet.add("SEQUENCIAL_PRODUTO", produto);
    pallet.add("CODIGO_CLIENTE", Value());
    pallet.add("ID_ORDEM_VENDA", Value());
    for (const char* tara : {"TARA_PALLET", "TARA_RACK", "TARA_STRECH", "TARA_CANTONEIRA"})
      pallet.add(tara, Value(std::int64_t(0)));
    for (const char* q : {"QUANTIDADE_PADRAO", "QUANTIDADE_MINIMA", "QUANTIDADE_MAXIMA"})
      pallet.add(q, m[q]);
    pallet.add("DESMONTAR_AUTOMATICO", m["DESMONTAR_PALLET"]);
    pallet.add("USUARIO_ABERTURA", Value(r_.text("USUARIO")));
    pallet.add("DATA_ABERTURA", Value(db::DateTime::now()));
    pallet.add("SITUACAO", Value("I"));
    pallet.add("ORIGEM", Value("R"));
    pallet.add("CODIGO_ALMOXARIFADO", r_.id("CODIGO_ALMOXARIFADO"));
    pallet.add("ID_LAYOUT_EXP_CAIXA", m["ID_LAYOUT_CAIXA"]);
    pallet.add("ID_LAYOUT_EXP_PALLET", m["ID_LAYOUT_PALLET"]);
    // The pallet row is inserted before its id is returned, so the item insert that follows can
    // refer to it.
    frame::apply_cached_updates(c_, expedicao::tPallet, pallet.table("tPallet"));
    return id;
  }

  // Typed boxes: checks the programme, the named pallet, the box's absence from stock, product
  // life and quantity. It then inserts the read's own fields as one item.
  void manual_path() {
    const Value origem = r_.id("SEQUENCIAL_PRODUTO_ORIGEM");
    const bool sem_origem = origem.is_null() || origem.as_double() == 0;
    programmed(sem_origem ? r_.id("SEQUENCIAL_PRODUTO") : origem);
    const Value id_pallet = r_.id("ID_PALLET");
    if (!id_pallet.is_null() && id_pallet.as_double() != 0) {
      const db::ResultSet rs = c_.query(qPalletManual.sql, {{"ID_PALLET", id_pallet}});
      if (rs.rows.empty()) throw frame::Error("Pallet não encontrado! ");
      const FirstRow p{&rs};
      const double produto = number_of(p["SEQUENCIAL_PRODUTO"], "SEQUENCIAL_PRODUTO");
      if (produto != 0 && produto != r_.number("SEQUENCIAL_PRODUTO"))
        throw frame::Error("Produto do Pallet diferente do produto informado! ");
      const double maxima = number_of(p["QUANTIDADE_MAXIMA"], "QUANTIDADE_MAXIMA");
      // With a maximum of 10 and 9 boxes on the pallet, `QTDE_VOLUME` 2 gives 10 < 11 and is
      // refused, while 1 gives 10 < 10 and passes. A maximum of 0 means no limit.
      if (maxima != 0 && maxima < number_of(p["QTDE_CAIXAS_PALLET"], "QTDE_CAIXAS_PALLET") +
                                      r_.number("QTDE_VOLUME"))
        throw frame::Error("Pallet atingiu a quantidade máxima! ");
    }
    if (!c_.query(qCaixaEmEstoque.sql, {{"NUMERO_CAIXA", r_["NUMERO_CAIXA"]}}).rows.empty())
      throw frame::Error("Caixa já inserida no Sistema!");
    // The life check uses the days and date typed on the read.
    check_life(r_.id("DIAS_VALIDADE"), r_.date("DATA_PRODUCAO"));
    if (r_.number("QUANTIDADE") <= 0) throw frame::Error("É Necessário informar a quantidade!");
    Item item;
    copy_from_read(item, {"ID_ITEM_RECEPCAO_PRODUTO",
                          "ID_RECEPCAO_PRODUTO",
                          "FORMA_ENTRADA",
                          "ID_DESTINO_RECEPCAO_PRODUTO",
                          "CODIGO_ALMOXARIFADO",
                          "USUARIO",
                          "NOME_TERMINAL",
                          "NUMERO_NOTA_ENTRADA",
                          "NUMERO_CAIXA",
                          "SEQUENCIAL_PRODUTO",
                          "QUANTIDADE",
                          "PESO",
                          "DATA_PRODUCAO",
                          "TARA_EMBALAGEM",
                          "TARA_CAIXA",
                          "TARA_TOTAL",
                          "DATA_ABATE",
                          "DATA_VALIDADE",
                          "SIF",
                          "DATA_RECEPCIONADA",
                          "SEQUENCIAL_PRODUTO_ORIGEM",
                          "INCOMPLETA",
                          "ID_PALLET",
                          "ID_RECEPCAO_ITEM_RASTREADO",
                          "ID_CAMARA",
                          "ID_ENDERECO_ALMOXARIFADO"});
    // A single piece is not tied to its hook rack.
    if (r_.number("QUANTIDADE_GANCHEIRA") > 1)
      copy_from_read(item, {"ID_GANCHEIRA", "QUANTIDADE_GANCHEIRA"});
    // The item keeps the id the terminal sent; no sequence value is drawn here.
    insert(item);
  }

  // The fields one insert assigns, in the order assigned; nothing else is sent.
  struct Item {
    std::vector<frame::Field> fields;
    std::vector<Value> values;
    void add(const char* name, Value v) {
      for (const auto& d : expedicao::tItemRecebimento.fields)
        if (d.name == name) return add_typed(name, d.type, std::move(v));
      for (const auto& d : expedicao::tPallet.fields)
        if (d.name == name) return add_typed(name, d.type, std::move(v));
      add_typed(name, v.type(), std::move(v));
    }
    void add_typed(const char* name, DataType type, Value v) {
      fields.push_back({.name = name, .type = type});
      values.push_back(std::move(v));
    }
    // One inserted row with no original values, listed as the only change.
    frame::Table table(const char* name) const {
      frame::Table t;
      t.name = name;
      t.fields = fields;
      t.rows.push_back({frame::RowState::Inserted, values, {}});
      t.changes = {0};
      return t;
    }
  };

  // Reads each named field with the accessor for its type in `tItemRecebimento`, with Text when
  // the name is absent. Integer goes through `id()`, so empty text becomes null; date text is
  // parsed.
  void copy_from_read(Item& item, std::initializer_list<const char*> names) {
    for (const char* f : names) {
      DataType type = DataType::Text;
      for (const auto& d : expedicao::tItemRecebimento.fields)
        if (d.name == f) type = d.type;
      if (type == DataType::DateTime)
        item.add(f, r_.date(f));
      else if (type == DataType::Integer)
        item.add(f, r_.id(f));
      else if (type == DataType::Decimal)
        item.add(f, r_[f].is_null() ? Value() : Value(r_.number(f)));
      else
        item.add(f, r_[f].is_null() ? Value() : Value(r_.text(f)));
    }
  }

  // The inserted id is kept for the consumption booking in `post()`.
  void insert(const Item& item) {
    frame::apply_cached_updates(c_, expedicao::tItemRecebimento, item.table("tItemRecebimento"));
    inserted_.push_back(item.values.at(0));
  }

  // Module, connection and read are all borrowed for the duration of one `post()`.
  TExpedicao& module_;
  db::Connection& c_;
  expedicao::ReceivingRead& r_;
  // Set by `post()` from the order, or else from the row, and read by every check below.
  std::string tipo_;
  Value empresa_;
  // The order's document number and series used by the announcement check; they stay null when the
  // order is not found.
  Value nota_recepcao_;
  Value serie_;
  int forma_entrada_state_ = 0;  // read afresh for every read
  // Item ids in insert order, one for each box of a pallet label.
  std::vector<Value> inserted_;
};

// Only the `tItemRecebimento` entry is handled, through an `instead` callback that posts reads
// rather than applying rows. The named shipping entries are refused with a pending message, and
// any other entry gets the unknown-entry message.
void TExpedicao::ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call) {
  // Builds a refusing entry by putting the table name in place of "%s".
  auto pending = [](const char* name) {
    std::string message = kEntradaExpedicaoPendente;
    message.replace(message.find("%s"), 2, name);
    return frame::DeltaEntry{.name = name, .refused_message = message};
  };
  const frame::RegionalSettings& regional = context().settings.regional;
  frame::DeltaEntry leitura{
      .name = "tItemRecebimento",
      .instead =
          [this, &regional](db::Connection& c, const frame::Table& reads, frame::CallContext&) {
            // All rows are validated before the first read is posted.
            expedicao::check_reads(reads, regional);
            // Every read of the change set, in the order the terminal made them.
            std::vector<std::size_t> order = reads.changes;
            // With no change list, every row is taken in table order.
            if (order.empty())
              for (std::size_t i = 0; i < reads.rows.size(); ++i) order.push_back(i);
            for (std::size_t i : order) {
              const frame::Row& row = reads.rows.at(i);
              // Deleted and unchanged rows are not reads and are skipped.
              if (row.state == frame::RowState::Deleted || row.state == frame::RowState::Unchanged)
                continue;
              expedicao::ReceivingRead read(reads, row, regional);
              // Each read is posted on its own, on the callback's connection. A thrown refusal
              // stops the remaining reads of the change set.
              ReceivingPosting(*this, c, read).post();
            }
          },
  };
  frame::apply_delta_list(
      connection_, delta_list.argument,
      {pending("tMovimentoSaida"), pending("tItemPedido"), pending("tRomaneio"),
       pending("tPedidos"), leitura, pending("tConferenciaProducao")},
      frame::DeltaPolicy{.unknown_entry_message = "ApplyChanges: ID de Tabela não encontrado",
                         .raise_again = false},
      call);
}

// Sends an empty id as a null parameter rather than as an empty string.
frame::ResultList TExpedicao::getItensRecebimento(const std::string& id_recepcao) {
  frame::Query& q = query(expedicao::tItemRecebimento);
  q.set_param("id_recepcao_produto", id_recepcao.empty() ? Value() : Value(id_recepcao));
  return frame::ResultList::of(q);
}

}  // namespace services
