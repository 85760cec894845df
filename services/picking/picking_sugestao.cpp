// Where to take the next boxes of a product from: stock positions oldest
// first, without stock that is too young, committed, reserved for other
// orders, blocked, outside the separation area, of a refused inspection code
// (SIF) or older than the customer accepts; reserved stock first when the
// order item has a reservation. Also the customer's SIF terms and the sales
// parameters the terminal passes back here.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/error.h"
#include "services/picking/picking_values.h"
#include "services/picking/t_picking.h"

namespace services {

namespace picking {

namespace {

// The stock lots of the product :sequencial_produto that may be picked, one
// row per lot; `reservada` keeps those reserved for the order item, else
// stock reserved for any order is left out.
std::string candidatos(bool reservada) {
  // Selects one row per candidate lot. The lot's date is the printed date, else the label date,
  // else the production date. Incubation hours are divided by 24 into days, so a tempo_incubacao
  // of 48 keeps only lots dated at least two days before SYSDATE. Lots in a chamber unavailable
  // for sale, and lots that are shipped or cancelled, drop out. A pending occurrence at the same
  // pallet, address and date removes the lot; two unpaletized positions match because both null
  // pallets become 0. When utiliza_area_separacao is 1, only chamber :id_camara is searched.
  std::string sql =
      "SELECT NVL(l.data_impressa, NVL(l.data_etiqueta, l.data_producao)) DATA_PRODUCAO,\n"
      "       c.CODIGO_CAMARA, e.DESCRICAO ENDERECO, NVL(pl.id_pallet, l.id_pallet) ID_PALLET,\n"
      "       e.ID_ENDERECO_ALMOXARIFADO, p.FORMA_MOVIMENTACAO,\n"
      "       DECODE(p.forma_movimentacao, 'L', NVL(l.quantidade, 1), 1) UNIDADES\n"
      "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto p, zenda_pcp.pallet pl,\n"
      "       zenda_mat.endereco_almoxarifado e, zenda_mat.camara c\n"
      " WHERE l.sequencial_produto = :sequencial_produto\n"
      "   AND p.sequencial_produto = l.sequencial_produto\n"
      "   AND pl.id_pallet(+) = l.id_pallet\n"
      "   AND e.id_endereco_almoxarifado = NVL(pl.id_endereco_almoxarifado,\n"
      "                                        l.id_endereco_almoxarifado)\n"
      "   AND c.id_camara = e.id_camara\n"
      "   AND c.nao_disponivel_venda = 0\n"
      "   AND l.expedido = 0 AND l.cancelado = 0\n"
      "   AND NVL(l.data_impressa, NVL(l.data_etiqueta, l.data_producao))\n"
      "       <= SYSDATE - NVL(p.tempo_incubacao, 0) / 24\n"
      // Not picked yet, or on a pallet still being picked from.
      "   AND (NOT EXISTS (SELECT 1 FROM zenda_ven.separacao_item_leitura r\n"
      "                     WHERE r.id_lote_entrada = l.id_lote_entrada\n"
      "                        OR r.id_lote_entrada = l.id_pallet)\n"
      "        OR l.id_pallet IN (SELECT r.id_lote_entrada\n"
      "                             FROM zenda_ven.separacao_item_leitura r,\n"
      "                                  zenda_ven.separacao_item si\n"
      "                            WHERE r.id_lote_entrada = l.id_pallet\n"
      "                              AND si.id_separacao_item = r.id_separacao_item\n"
      "                            GROUP BY r.id_lote_entrada\n"
      "                           HAVING SUM(si.quantidade) > SUM(r.quantidade)))\n"
      "   AND NOT EXISTS (SELECT 1 FROM zenda_ven.separacao_ocorrencia o\n"
      "                    WHERE o.data_estorno IS NULL\n"
      "                      AND NVL(o.id_pallet, 0) = NVL(NVL(pl.id_pallet, l.id_pallet), 0)\n"
      "                      AND o.id_endereco_almoxarifado = e.id_endereco_almoxarifado\n"
      "                      AND o.data_producao =\n"
      "                          NVL(l.data_impressa, NVL(l.data_etiqueta, l.data_producao)))\n"
      "   AND (NVL(:utiliza_area_separacao, 0) <> 1 OR c.id_camara = :id_camara)\n";
  // Reserved mode keeps only the pallet :id_pallet, where a null pallet on either side counts as
  // 0. The lot must be reserved to the order item, either through its pallet or as a box.
  // Otherwise the lot is dropped when its pallet has any pallet reservation, or when a box
  // reservation holds the lot itself or any lot on the same pallet.
  if (reservada)
    sql +=
        "   AND NVL(NVL(pl.id_pallet, l.id_pallet), 0) = NVL(:id_pallet, 0)\n"
        "   AND (EXISTS (SELECT 1 FROM zenda_ven.item_reserva_pallet rp\n"
        "                 WHERE rp.id_pallet = NVL(pl.id_pallet, l.id_pallet)\n"
        "                   AND rp.sequencial_item_pedido = :sequencial_item_pedido)\n"
        "        OR EXISTS (SELECT 1 FROM zenda_ven.item_reserva_caixa rc\n"
        "                    WHERE rc.id_lote_entrada = l.id_lote_entrada\n"
        "                      AND rc.sequencial_item_pedido = :sequencial_item_pedido))\n";
  else
    sql +=
        "   AND NOT EXISTS (SELECT 1 FROM zenda_ven.item_reserva_pallet rp\n"
        "                    WHERE rp.id_pallet = NVL(pl.id_pallet, l.id_pallet))\n"
        "   AND NOT EXISTS (SELECT 1 FROM zenda_ven.item_reserva_caixa rc,\n"
        "                                 zenda_pcp.lote_entrada lr\n"
        "                    WHERE rc.id_lote_entrada = lr.id_lote_entrada\n"
        "                      AND (lr.id_lote_entrada = l.id_lote_entrada\n"
        "                           OR lr.id_pallet = l.id_pallet))\n";
  // The SIF macro is appended last, so its text reads as one more AND condition. sif_criterion
  // leaves it empty when there is no refused list.
  return sql + "   &criterio_SIF";
}

// What is left on a pallet once this cart's readings of it are taken off.
const std::string kQuantidade =
    "SUM(t.UNIDADES) - NVL((SELECT SUM(r.quantidade)\n"
    "                         FROM zenda_ven.separacao_item_leitura r,\n"
    "                              zenda_ven.separacao_item si\n"
    "                        WHERE r.id_lote_entrada = t.ID_PALLET\n"
    "                          AND si.id_separacao_item = r.id_separacao_item\n"
    "                          AND si.id_separacao = :id_separacao), 0) QUANTIDADE";

// Products moved by lot give one row per position whatever the dates of
// their lots.
std::string agrupado(bool reservada) {
  // RANK 1 marks reserved rows and 2 marks the others, so ordering by RANK puts reserved stock
  // before any date. The &criterio_DIAS filter runs on lot dates before grouping. Unreserved lots
  // moved by lot ('L') group on a null date, so lots of every date at one position merge into a
  // single row carrying MIN(DATA_PRODUCAO). Reserved rows always group by date.
  return "SELECT " + std::string(reservada ? "1" : "2") +
         " RANK, MIN(t.DATA_PRODUCAO) DATA_PRODUCAO, t.CODIGO_CAMARA, t.ENDERECO,\n"
         "       NVL(TO_CHAR(t.ID_PALLET), 'NÃO PALETIZADO') CODIGO_PALLET, t.ID_PALLET,\n"
         "       t.ID_ENDERECO_ALMOXARIFADO,\n       " +
         kQuantidade + "\n  FROM (" + candidatos(reservada) +
         ") t\n"
         " WHERE 1 = 1\n"
         "   &criterio_DIAS\n" +
         (reservada ? " GROUP BY t.DATA_PRODUCAO, t.CODIGO_CAMARA, t.ENDERECO, t.ID_PALLET,\n"
                      "          t.ID_ENDERECO_ALMOXARIFADO"
                    : " GROUP BY DECODE(t.FORMA_MOVIMENTACAO, 'L', NULL, t.DATA_PRODUCAO),\n"
                      "          t.CODIGO_CAMARA, t.ENDERECO, t.ID_PALLET,\n"
                      "          t.ID_ENDERECO_ALMOXARIFADO, t.FORMA_MOVIMENTACAO");
}

// Oldest date first. At equal dates, positions on a pallet come before unpaletized ones because
// ID_PALLET sorts NULLS LAST, and address breaks the remaining ties.
const frame::QueryDef& tSugestaoEndereco = queries().add({
    .name = "tSugestaoEndereco",
    .sql = "SELECT s.DATA_PRODUCAO, s.CODIGO_CAMARA, s.ENDERECO, s.CODIGO_PALLET, s.ID_PALLET,\n"
           "       s.ID_ENDERECO_ALMOXARIFADO, s.QUANTIDADE\n"
           "  FROM (" +
           agrupado(false) +
           ") s\n"
           " ORDER BY s.DATA_PRODUCAO, s.ID_PALLET NULLS LAST, s.ENDERECO",
});

// Reserved rows come before unreserved ones whatever their dates, because RANK is sorted first.
// The unreserved half already excludes lots reserved to any order.
const frame::QueryDef& tSugestaoComReserva = queries().add({
    .name = "tSugestaoComReserva",
    .sql = "SELECT s.RANK, s.DATA_PRODUCAO, s.CODIGO_CAMARA, s.ENDERECO, s.CODIGO_PALLET,\n"
           "       s.ID_PALLET, s.ID_ENDERECO_ALMOXARIFADO, s.QUANTIDADE\n"
           "  FROM (" +
           agrupado(true) + "\n UNION\n" + agrupado(false) +
           ") s\n"
           " ORDER BY s.RANK, s.DATA_PRODUCAO, s.ID_PALLET NULLS LAST, s.ENDERECO",
});

// With no GROUP BY, LISTAGG returns exactly one row, holding the customer line's refused codes
// joined by ", ". That value is null when there are none. A null :codigo_sif matches every code,
// while a given code narrows the list to that code alone.
const frame::QueryDef& tListaSIF = queries().add({
    .name = "tListaSIF",
    .sql = "SELECT LISTAGG(r.codigo_sif, ', ') WITHIN GROUP (ORDER BY r.codigo_sif) CODIGO_SIF\n"
           "  FROM zenda_ven.restricao_sif_cliente r, zenda_ven.linha_cliente lc\n"
           " WHERE r.sequencial_linha_cliente = lc.sequencial_linha_cliente\n"
           "   AND lc.sequencial_linha = :sequencial_linha\n"
           "   AND lc.codigo_cliente = :codigo_cliente\n"
           "   AND r.codigo_sif = NVL(:codigo_sif, r.codigo_sif)",
});

// Null flags come back as 0 for the terminal; ID_CAMARA_SEPARACAO is the only column left as it is
// stored.
const frame::QueryDef& tParametrosVenda = queries().add({
    .name = "tParametrosVenda",
    .sql = "SELECT NVL(p.UTILIZA_AREA_SEPARACAO, 0) UTILIZA_AREA_SEPARACAO,\n"
           "       NVL(p.UTILIZA_ETIQUETA_VEICULO, 0) UTILIZA_ETIQUETA_VEICULO,\n"
           "       p.ID_CAMARA_SEPARACAO,\n"
           "       NVL(p.FORMA_CONFERENCIA_EMBARQUE, 0) FORMA_CONFERENCIA_EMBARQUE,\n"
           "       NVL(p.SEPARACAO_PRODUTOS_POR_LOTE, 0) SEPARACAO_PRODUTOS_POR_LOTE\n"
           "  FROM zenda_ven.parametros p\n"
           " WHERE p.codigo_empresa = :codigo_empresa",
});

// Strips only spaces and tabs from both ends. The result is a view into the caller's text, so it
// must not outlive that text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Digits only, as a whole number; false for anything else.
bool digits_value(std::string_view text, std::int64_t& out) {
  // Eighteen digits at most, so the largest value accepted, 999999999999999999, stays below the
  // int64 limit of about 9.22e18. Empty text, a sign, a decimal point or inner blanks all give
  // false.
  if (text.empty() || text.size() > 18) return false;
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc();
}

// Builds the BadArgument error that names the refused parameter.
frame::Error bad_argument(const char* name) {
  return frame::Error(std::string("Parâmetro ") + name + " inválido",
                      frame::ErrorKind::BadArgument);
}

// The refused inspection codes, each bound as a number: only digits, commas
// and blanks reach the statement, as placeholders.
struct SifCriterion {
  // An SQL fragment for &criterio_SIF; it stays empty when there are no codes.
  std::string macro;
  // Values for :sif_0, :sif_1 and so on, in the same order as the placeholders.
  std::vector<std::int64_t> codes;
};
// Text such as " 12, 3456 " gives codes {12, 3456} and "  and to_number(l.codigo_sif) not in (
// :sif_0, :sif_1 ) ". Blank text returns no macro and no codes. An empty entry, as in "12,,3" or a
// trailing comma, throws, and so does any entry that is not plain digits.
SifCriterion sif_criterion(std::string_view lista) {
  SifCriterion c;
  lista = trimmed(lista);
  if (lista.empty()) return c;
  std::string placeholders;
  while (true) {
    const std::size_t comma = lista.find(',');
    std::int64_t code = 0;
    if (!digits_value(trimmed(lista.substr(0, comma)), code)) throw bad_argument("ListaSIF");
    if (!placeholders.empty()) placeholders += ", ";
    // The placeholder number equals the code's index, which is how GetSugestaoEndereco binds each
    // code by position.
    placeholders += ":sif_" + std::to_string(c.codes.size());
    c.codes.push_back(code);
    if (comma == std::string_view::npos) break;
    lista.remove_prefix(comma + 1);
  }
  c.macro = "  and to_number(l.codigo_sif) not in ( " + placeholders + " ) ";
  return c;
}

}  // namespace

}  // namespace picking

// Replaces sugestao_ with a fresh table on each call, dropping earlier rows. The first seven
// fields must stay in this order, because GetSugestaoEndereco fills them by index 0 to 6. The
// remaining fields are left as default values.
frame::Table& TPicking::empty_suggestions() {
  using db::DataType;
  sugestao_ = frame::Table{};
  sugestao_.name = "tSugestaoTMP";
  const auto field = [&](const char* name, DataType type, int size = 0) {
    sugestao_.fields.push_back({.name = name, .type = type, .size = size});
  };
  field("DATA_PRODUCAO", DataType::DateTime);
  field("CODIGO_CAMARA", DataType::Text, 10);
  field("ENDERECO", DataType::Text, 60);
  field("CODIGO_PALLET", DataType::Text, 40);
  field("ID_PALLET", DataType::Integer);
  field("ID_ENDERECO_ALMOXARIFADO", DataType::Integer);
  field("QUANTIDADE", DataType::Decimal);
  field("QUANTIDADE_STR", DataType::Text, 40);
  field("CODIGO_CAMARA_STR", DataType::Text, 40);
  field("ID_LOTE_SEPARACAO", DataType::Integer);
  field("ID_LOTE_SEPARACAO_LEITURA", DataType::Integer);
  // back() is ID_LOTE_SEPARACAO_LEITURA, the field just pushed, so that field is the table's key.
  sugestao_.fields.back().in_key = true;
  field("ID_GRUPO_PICKING", DataType::Integer);
  field("ID_DESTINO", DataType::Integer);
  field("DESTINO", DataType::Text, 60);
  field("TODOS_DESTINOS", DataType::Integer);
  field("PALLET_COMPLETO", DataType::Integer);
  return sugestao_;
}

// Returns the current sugestao_ under the name tSugestaoTMP, whatever rows it holds.
frame::ResultList TPicking::suggestions() {
  frame::ResultList result;
  result.add("tSugestaoTMP", sugestao_);
  return result;
}

frame::ResultList TPicking::GetSugestaoEndereco(
    const std::string& sequencial_produto, const std::string& escopo, const std::string& lista_sif,
    const std::string& dias_producao, const std::string& data_entrega,
    const std::string& utiliza_area_separacao, const std::string& id_camara,
    const std::string& /*tipo_produto*/, const std::string& reserva_item_pedido,
    const std::string& sequencial_item_pedido, const std::string& id_pallet,
    const std::string& id_carrinho) {
  // Checked before anything runs: a refused argument leaves the table as it was.
  const picking::SifCriterion sif = picking::sif_criterion(lista_sif);
  // A blank DiasProducao turns the day filter off, while anything else must be plain digits.
  std::int64_t dias = 0;
  const bool por_dias = !picking::trimmed(dias_producao).empty();
  if (por_dias && !picking::digits_value(picking::trimmed(dias_producao), dias))
    throw picking::bad_argument("DiasProducao");

  frame::Table& tmp = empty_suggestions();
  // Reserved stock is searched only when the argument is exactly "S" after trimming.
  const bool reservada = picking::trimmed(reserva_item_pedido) == "S";
  frame::Query& q = query(reservada ? picking::tSugestaoComReserva : picking::tSugestaoEndereco);
  const auto& regional = context_.settings.regional;
  // Unparseable text binds as 0. For example, a blank id_camara filters nothing unless
  // utiliza_area_separacao is 1.
  q.set_param("sequencial_produto", picking::number_or_zero(sequencial_produto, regional));
  q.set_param("utiliza_area_separacao", picking::number_or_zero(utiliza_area_separacao, regional));
  q.set_param("id_camara", picking::number_or_zero(id_camara, regional));
  q.set_param("id_separacao", picking::number_or_zero(id_carrinho, regional));
  // Only the reserved statement contains :id_pallet and :sequencial_item_pedido, so they are bound
  // for it alone.
  if (reservada) {
    q.set_param("id_pallet", picking::number_or_zero(id_pallet, regional));
    q.set_param("sequencial_item_pedido",
                picking::number_or_zero(sequencial_item_pedido, regional));
  }
  q.set_macro("criterio_SIF", sif.macro);
  for (std::size_t i = 0; i < sif.codes.size(); ++i)
    q.set_param("sif_" + std::to_string(i), db::Value(sif.codes[i]));
  if (por_dias) {
    // Keeps lots produced at most dias days before delivery. With delivery on the 10th and dias 5,
    // a lot from the 4th gives 6 and drops out, while a lot from the 5th stays. data_entrega is
    // bound as text and converted by to_date in the statement.
    q.set_macro("criterio_DIAS",
                "  and (to_date(:data_entrega) - trunc(t.data_producao)) <= :dias_producao");
    q.set_param("data_entrega", db::Value(data_entrega));
    q.set_param("dias_producao", db::Value(dias));
  } else {
    q.set_macro("criterio_DIAS", "");
  }
  q.open();

  const frame::Table& rows = q.table();
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(rows.field_index(name));
  };
  const std::size_t data = column("DATA_PRODUCAO");
  // The first row is the oldest candidate, or in reserved mode the first reserved one. Only rows
  // sharing its date, compared as text, are copied. With dates 1, 1 and 2, two rows are copied.
  const std::string first_date =
      rows.rows.empty() ? std::string() : rows.rows.front().current[data].as_text();
  for (const frame::Row& row : rows.rows) {
    if (row.current[data].as_text() != first_date) break;
    std::vector<db::Value> values(tmp.fields.size());
    values[0] = row.current[data];
    values[1] = row.current[column("CODIGO_CAMARA")];
    values[2] = row.current[column("ENDERECO")];
    values[3] = row.current[column("CODIGO_PALLET")];
    values[4] = row.current[column("ID_PALLET")];
    values[5] = row.current[column("ID_ENDERECO_ALMOXARIFADO")];
    values[6] = row.current[column("QUANTIDADE")];
    tmp.add_row(std::move(values));
    // For "Unico", only the first row is kept.
    if (escopo == "Unico") break;
  }
  q.close();
  return suggestions();
}

frame::ResultList TPicking::GetListaSIF(const std::string& sequencial_linha,
                                        const std::string& codigo_cliente) {
  frame::Query& q = query(picking::tListaSIF);
  // A null codigo_sif lists every refused code of the customer line.
  bind_number(q, "sequencial_linha", sequencial_linha);
  bind_number(q, "codigo_cliente", codigo_cliente);
  q.set_param("codigo_sif", db::Value());
  return frame::ResultList::of(q);
}

frame::ResultList TPicking::GetRestricaoSif(const std::string& sequencial_linha,
                                            const std::string& codigo_cliente,
                                            const std::string& codigo_sif) {
  frame::Query& q = query(picking::tListaSIF);
  bind_number(q, "sequencial_linha", sequencial_linha);
  bind_number(q, "codigo_cliente", codigo_cliente);
  // With a code given, CODIGO_SIF comes back equal to that code when it is refused and null when
  // it is not.
  if (picking::trimmed(codigo_sif).empty())
    q.set_param("codigo_sif", db::Value());
  else
    bind_number(q, "codigo_sif", std::string(picking::trimmed(codigo_sif)));
  return frame::ResultList::of(q);
}

frame::ResultList TPicking::GetParametrosVenda(const std::string& codigo_empresa) {
  frame::Query& q = query(picking::tParametrosVenda);
  bind_number(q, "codigo_empresa", codigo_empresa);
  return frame::ResultList::of(q);
}

}  // namespace services
