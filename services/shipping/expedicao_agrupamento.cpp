// TExpedicao: incomplete boxes and grouped lots. A box received with a
// provisional label is completed once weighed; stock shipped by weight from
// lots that are not boxed one to one is regrouped: the picked lots are
// replaced by one lot of exactly the weight and quantity to ship and, when
// they held more, one lot with the rest. Each call is one transaction.
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/error.h"
#include "frame/identifier_value.h"
#include "services/shipping/expedicao_carregamento.h"
#include "services/shipping/expedicao_valores.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace expedicao {

namespace {

using db::DataType;
using db::Value;

// One row per product of the receiving, limited to items received on the same calendar day as
// DATA_RECEPCAO (TRUNC drops the time) and to products with UTILIZA_ATUALIZACAO_ETQ_RECP = 1; e.g.
// 5 items, 3 with INCOMPLETA 0, give QUANTIDADE 5, TOTAL_ATUALIZADA 3 and "3/5"; a null INCOMPLETA
// counts as not updated, and items without a destination drop out through the inner join.
const frame::QueryDef& tResumoProdutoCaixasIncompletas = queries().add({
    .name = "tResumoProdutoCaixasIncompletas",
    .sql =
        "SELECT it.SEQUENCIAL_PRODUTO, pr.CODIGO_PRODUTO, pr.DESCRICAO DESCRICAO_PRODUTO,\n"
        "       COUNT(*) QUANTIDADE, SUM(DECODE(it.INCOMPLETA, 0, 1, 0)) TOTAL_ATUALIZADA,\n"
        "       SUM(DECODE(it.INCOMPLETA, 0, 1, 0)) || '/' || COUNT(*)"
        " DESCRICAO_CAIXA_ATUALIZADA\n"
        "  FROM zenda_ven.item_recepcao_produto it\n"
        "  JOIN zenda_ven.destino_recepcao_produto d\n"
        "    ON d.ID_DESTINO_RECEPCAO_PRODUTO = it.ID_DESTINO_RECEPCAO_PRODUTO\n"
        "  LEFT JOIN zenda_mat.almoxarifado a ON a.CODIGO_ALMOXARIFADO = it.CODIGO_ALMOXARIFADO\n"
        "  JOIN zenda_ven.produto pr ON pr.SEQUENCIAL_PRODUTO = it.SEQUENCIAL_PRODUTO\n"
        " WHERE it.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "   AND TRUNC(it.DATA_RECEPCIONADA) = TRUNC(:DATA_RECEPCAO)\n"
        "   AND pr.UTILIZA_ATUALIZACAO_ETQ_RECP = 1\n"
        " GROUP BY it.SEQUENCIAL_PRODUTO, pr.CODIGO_PRODUTO, pr.DESCRICAO",
});

// The candidate lots of one product code for a grouping, one branch per
// kind of stock; "PP" and "PR" show as "OP" and "RP".
const char* const kRamoComum =
    "le.NUMERO_CAIXA, le.DATA_PRODUCAO, le.ID_PALLET, le.ID_LOTE_ENTRADA, pr.CODIGO_PRODUTO,\n"
    "       le.PESO, le.QUANTIDADE\n"
    "  FROM zenda_pcp.lote_entrada le, zenda_ven.produto pr\n"
    " WHERE pr.SEQUENCIAL_PRODUTO = le.SEQUENCIAL_PRODUTO\n"
    "   AND pr.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
    "   AND NVL(le.EXPEDIDO, 0) = 0\n"
    "   AND NVL(le.CANCELADO, 0) = 0\n";
// Only lots not yet tied to an item of a sold order.
const char* const kLivre = "   AND le.ID_ITEM_PEDIDO_LOTE IS NULL\n";
// Only lots with no pesagem_desossa row for them.
const char* const kNaoConsumido =
    "   AND NOT EXISTS (SELECT 1 FROM zenda_pec.pesagem_desossa pd\n"
    "                    WHERE pd.ID_LOTE_ENTRADA = le.ID_LOTE_ENTRADA)\n";
// Only lots made from items of the receiving given as :ID_CHAVE.
const char* const kDaRecepcao =
    "   AND EXISTS (SELECT 1 FROM zenda_ven.item_recepcao_produto it\n"
    "                WHERE it.ID_ITEM_RECEPCAO_PRODUTO = le.ID_ITEM_RECEPCAO_PRODUTO\n"
    "                  AND it.ID_RECEPCAO_PRODUTO = :ID_CHAVE)\n";

// Each branch returns rows only when the caller's :TIPO equals its own code, so one call returns
// at most one branch's lots; e.g. ramo("PP", "OP", f) gives "SELECT 'OP' TIPO, ... AND :TIPO =
// 'PP'" followed by f.
std::string ramo(const char* tipo, const char* mostrado, const std::string& filtro) {
  return std::string("SELECT '") + mostrado + "' TIPO, " + kRamoComum + "   AND :TIPO = '" + tipo +
         "'\n" + filtro;
}

// The window sums give each row its pallet's totals and the totals of all returned lots; as only
// the matching branch returns rows, these totals are that branch's. OP filters by production
// table, RP and PR by receiving, PP by pallet, EP by any pallet, EL by any free lot, and MA takes
// every unshipped, uncancelled lot of the product. Rows come oldest production date first, then by
// pallet and heaviest lot.
const frame::QueryDef& tPalletAgrupadoPorLote = queries().add({
    .name = "tPalletAgrupadoPorLote",
    .sql = "SELECT x.TIPO, x.NUMERO_CAIXA, x.DATA_PRODUCAO, x.ID_PALLET, x.ID_LOTE_ENTRADA,\n"
           "       x.CODIGO_PRODUTO, x.PESO,\n"
           "       SUM(x.PESO) OVER (PARTITION BY x.ID_PALLET) PESO_TOTAL_PALLET,\n"
           "       SUM(x.QUANTIDADE) OVER (PARTITION BY x.ID_PALLET) QUANTIDADE_TOTAL_PALLET,\n"
           "       SUM(x.PESO) OVER () PESO_TOTAL, SUM(x.QUANTIDADE) OVER () QUANTIDADE_TOTAL\n"
           "  FROM (" +
           ramo("OP", "OP",
                std::string("   AND le.ID_TABELA_PCP = :ID_CHAVE\n") + kLivre + kNaoConsumido) +
           "UNION ALL\n" + ramo("RP", "RP", std::string(kDaRecepcao) + kLivre + kNaoConsumido) +
           "UNION ALL\n" +
           ramo("PP", "OP",
                std::string("   AND le.ID_PALLET = :ID_CHAVE\n") + kLivre + kNaoConsumido) +
           "UNION ALL\n" + ramo("PR", "RP", std::string(kDaRecepcao) + kLivre + kNaoConsumido) +
           "UNION ALL\n" +
           ramo("EP", "EP", std::string("   AND NVL(le.ID_PALLET, 0) > 0\n") + kLivre) +
           "UNION ALL\n" + ramo("EL", "EL", kLivre) + "UNION ALL\n" + ramo("MA", "MA", "") +
           ") x\n"
           " ORDER BY x.DATA_PRODUCAO, x.ID_PALLET, x.PESO DESC, x.ID_LOTE_ENTRADA",
});

// Both texts are raised as BadArgument errors, before or during grouping.
const char* const kListaInvalida = "Lista de lotes inválida!";
const char* const kPesoInvalido = "Peso informado inválido para os lotes selecionados!";
// Oracle takes at most 1000 values in one IN list.
constexpr std::size_t kMaxLotes = 1000;

// The picked lots: identifiers separated by commas, nothing else.
std::vector<std::int64_t> lista_lotes(const std::string& texto) {
  // Example: "12, 34" gives {12, 34}; "12,,34", "12," and "" each raise kListaInvalida, so a
  // returned list is never empty.
  std::vector<std::int64_t> ids;
  std::size_t start = 0;
  // Using <= lets the text after the last comma be read as a part, so a trailing comma yields an
  // empty part and an error.
  while (start <= texto.size()) {
    std::size_t end = texto.find(',', start);
    if (end == std::string::npos) end = texto.size();
    // Only spaces are trimmed; a tab, sign or decimal point fails the digit check below.
    std::string parte = texto.substr(start, end - start);
    while (!parte.empty() && parte.front() == ' ') parte.erase(0, 1);
    while (!parte.empty() && parte.back() == ' ') parte.pop_back();
    // At most 18 digits keeps every value below the int64 maximum, so stoll cannot overflow.
    if (parte.empty() || parte.size() > 18 ||
        parte.find_first_not_of("0123456789") != std::string::npos)
      throw frame::Error(kListaInvalida, frame::ErrorKind::BadArgument);
    ids.push_back(std::stoll(parte));
    // The check runs after each push, so the 1001st identifier raises the error.
    if (ids.size() > kMaxLotes) throw frame::Error(kListaInvalida, frame::ErrorKind::BadArgument);
    // After the last part end is texto.size(), so start moves past the end and the loop stops.
    start = end + 1;
  }
  return ids;
}

// "IN (:L0, :L1, ...)" with the identifiers bound.
std::string clausula_in(const std::vector<std::int64_t>& ids, db::Params& params) {
  // Example: ids {5, 9} give "(:L0, :L1)" with L0 = 5 and L1 = 9; the names follow the index, so
  // the same params can hold other names besides these.
  std::string in = "(";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string name = "L" + std::to_string(i);
    in += (i ? ", :" : ":") + name;
    params[name] = Value(ids[i]);
  }
  return in + ")";
}

// Weights and quantities in thousandths: the split is exact, so no third
// lot can come from a rounding rest.
std::int64_t milesimos(double v) {
  // llround rounds halves away from zero: 20.5 gives 20500, and 0.0004 gives 0.
  return std::llround(v * 1000.0);
}
std::int64_t milesimos(const Value& v) {
  // A null weight or quantity counts as zero in the totals.
  return v.is_null() ? 0 : milesimos(v.as_double());
}
// Whole values come back as integers and others as doubles: 21000 gives 21, 20500 gives 20.5.
Value de_milesimos(std::int64_t v) {
  if (v % 1000 == 0) return Value(v / 1000);
  return Value(static_cast<double>(v) / 1000.0);
}

// The sequence name is joined into the SQL text, so callers pass fixed names; a missing row yields
// 0.
Value proximo(db::Connection& c, const char* sequencia) {
  const db::ResultSet rs = c.query(std::string("SELECT ") + sequencia + ".NEXTVAL ID FROM DUAL");
  return rs.rows.empty() ? Value(0) : rs.rows[0][0];
}

// The function name is also joined into the SQL, and the key is bound; a missing row yields a null
// Value.
Value gera_numero_caixa(db::Connection& c, const char* funcao, const Value& chave) {
  const db::ResultSet rs =
      c.query(std::string("SELECT ") + funcao + "(:CHAVE) NUMERO FROM DUAL", {{"CHAVE", chave}});
  return rs.rows.empty() ? Value() : rs.rows[0][0];
}

// Inserts a copy of `modelo` (a row of `tabela` read with "SELECT t.*")
// with the given columns replaced; the columns named in `usuario` take the
// database user.
void insere_copia(db::Connection& c, const char* tabela, const db::ResultSet& modelo,
                  std::size_t linha, const db::Params& trocas,
                  const std::vector<std::string>& usuario = {}) {
  // Column list and value list are built in the same loop, so each value lines up with its column.
  std::string colunas, valores;
  db::Params params;
  for (std::size_t i = 0; i < modelo.columns.size(); ++i) {
    const std::string& nome = modelo.columns[i].name;
    colunas += (i ? ", " : "") + nome;
    bool do_usuario = false;
    // A column named in usuario gets TRIM(USER) in the SQL text instead of a bound value.
    for (const auto& u : usuario) do_usuario = do_usuario || frame::names_equal(u, nome);
    if (do_usuario) {
      valores += std::string(i ? ", " : "") + "TRIM(USER)";
      continue;
    }
    // Parameters are named by column position (C0, C1, ...), so column names never have to be
    // valid bind names.
    const std::string p = "C" + std::to_string(i);
    valores += (i ? ", :" : ":") + p;
    auto troca = trocas.find(nome);
    // Columns without an entry in trocas keep the value of the model row linha.
    params[p] = troca != trocas.end() ? troca->second : modelo.rows[linha][i];
  }
  c.execute(std::string("INSERT INTO ") + tabela + " (" + colunas + ") VALUES (" + valores + ")",
            params);
}

// One lot to create: a null id asks for a new one from a sequence; weight and quantity are in
// thousandths.
struct Divisao {
  Value id;
  std::int64_t peso;
  std::int64_t quantidade;
};

// The lots a grouping makes: one of exactly the weight and quantity to ship,
// and one with the rest when the picked lots held more.
std::vector<Divisao> divide(const Value& id_novo, std::int64_t total_peso,
                            std::int64_t total_quantidade, std::int64_t peso,
                            std::int64_t quantidade) {
  // Example: totals 50000/10000, shipping 30000/6000 give {id_novo, 30000, 6000} and {null, 20000,
  // 4000}; a zero total gives no lots, and the rest lot depends on weight alone, so with the full
  // weight shipped only one lot is made whatever the quantity.
  std::vector<Divisao> out;
  if (total_peso <= 0) return out;
  out.push_back({id_novo, peso, quantidade});
  if (total_peso > peso) out.push_back({Value(), total_peso - peso, total_quantidade - quantidade});
  return out;
}

// Zero is accepted, and so is the full total; e.g. total 50000 with peso 60000 raises
// kPesoInvalido.
void confere_valores(std::int64_t total_peso, std::int64_t total_quantidade, std::int64_t peso,
                     std::int64_t quantidade) {
  if (peso < 0 || peso > total_peso || quantidade < 0 || quantidade > total_quantidade)
    throw frame::Error(kPesoInvalido, frame::ErrorKind::BadArgument);
}

// Copies the first account row of the source lot with a new sequence number, the split's weight
// and quantity, the new lot or item id and the given history; nothing happens when the source had
// no account rows.
void copia_conta_corrente(db::Connection& c, const db::ResultSet& conta, const Value& lote,
                          const Divisao& d, const Value& historico) {
  if (conta.rows.empty()) return;
  insere_copia(c, "ZENDA_VEN.CONTA_CORRENTE_PRODUTO", conta, 0,
               {{"SEQUENCIAL_CONTA_CORRENTE", proximo(c, "ZENDA_VEN.SQ_CONTA_CORRENTE_PRODUTO")},
                {"QUANTIDADE", de_milesimos(d.peso)},
                {"QUANTIDADE2", de_milesimos(d.quantidade)},
                {"ID_LOTE_ENTRADA", lote},
                {"HISTORICO", historico}},
               {"USUARIO"});
}

// Ascending order makes row 0 the lowest sequence number, the row that copia_conta_corrente
// copies.
db::ResultSet conta_corrente(db::Connection& c, const Value& lote) {
  return c.query(
      "SELECT cc.* FROM ZENDA_VEN.CONTA_CORRENTE_PRODUTO cc WHERE cc.ID_LOTE_ENTRADA = :LOTE"
      " ORDER BY cc.SEQUENCIAL_CONTA_CORRENTE",
      {{"LOTE", lote}});
}

// Sets the company through the package, ahead of the inserts that follow.
void define_empresa(db::Connection& c, const Value& empresa) {
  c.execute("BEGIN ZENDA.PKG_ZENDA.SET_EMPRESA(:CODIGO_EMPRESA); END;",
            {{"CODIGO_EMPRESA", empresa}});
}

// Production lots ("OP") and labelled stock: the picked lots are replaced by
// new stock lots copied from the newest of them.
void agrupa_lotes(db::Connection& c, bool producao, const std::vector<std::int64_t>& ids,
                  const Value& id_novo, double peso, double quantidade) {
  db::Params params;
  const std::string in = clausula_in(ids, params);
  // Lots without a warehouse, and for OP without a production table, drop out here and do not
  // count in the totals; the descending order makes row 0 the newest lot, the model for every new
  // lot.
  const db::ResultSet lotes = c.query(
      std::string("SELECT le.* FROM zenda_pcp.lote_entrada le, zenda_mat.almoxarifado a") +
          (producao ? ", ZENDA_PCP.TABELA_PCP tp" : "") + "\n WHERE le.ID_LOTE_ENTRADA IN " + in +
          "\n   AND a.CODIGO_ALMOXARIFADO = le.CODIGO_ALMOXARIFADO" +
          (producao ? "\n   AND tp.ID_TABELA_PCP = le.ID_TABELA_PCP" : "") +
          "\n ORDER BY le.ID_LOTE_ENTRADA DESC",
      params);
  // When nothing is found, nothing changes; the caller then finds no new lot and raises its error.
  if (lotes.rows.empty()) return;
  const auto col = [&](const char* name) {
    return lotes.rows[0][static_cast<std::size_t>(lotes.column_index(name))];
  };
  // Totals are summed in thousandths, so the rest lot is exactly total minus shipped.
  std::int64_t total_peso = 0, total_quantidade = 0;
  for (const auto& row : lotes.rows) {
    total_peso += milesimos(row[static_cast<std::size_t>(lotes.column_index("PESO"))]);
    total_quantidade += milesimos(row[static_cast<std::size_t>(lotes.column_index("QUANTIDADE"))]);
  }
  const std::int64_t w = milesimos(peso), q = milesimos(quantidade);
  confere_valores(total_peso, total_quantidade, w, q);

  // The company comes from the model's warehouse; for OP the box number is keyed by the production
  // line, otherwise by the company.
  const db::ResultSet modelo_info = c.query(
      std::string("SELECT a.CODIGO_EMPRESA") + (producao ? ", tp.ID_LINHA_PRODUCAO" : "") +
          " FROM zenda_mat.almoxarifado a" + (producao ? ", ZENDA_PCP.TABELA_PCP tp" : "") +
          " WHERE a.CODIGO_ALMOXARIFADO = :ALMOX" + (producao ? " AND tp.ID_TABELA_PCP = :OP" : ""),
      producao ? db::Params{{"ALMOX", col("CODIGO_ALMOXARIFADO")}, {"OP", col("ID_TABELA_PCP")}}
               : db::Params{{"ALMOX", col("CODIGO_ALMOXARIFADO")}});
  // rows.at throws std::out_of_range when the warehouse or production table row is missing.
  const Value empresa = modelo_info.rows.at(0).at(0);
  const Value chave_caixa = producao ? modelo_info.rows.at(0).at(1) : empresa;
  define_empresa(c, empresa);
  // Account rows are read from the model lot before the delete below removes it.
  const db::ResultSet conta = conta_corrente(c, col("ID_LOTE_ENTRADA"));

  // The picked lots are deleted before the new ones are inserted, inside the caller's transaction.
  c.execute("DELETE FROM ZENDA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA IN " + in, params);

  // The first lot takes id_novo, which the caller reads back; the rest lot takes the next sequence
  // value.
  for (Divisao d : divide(id_novo, total_peso, total_quantidade, w, q)) {
    if (d.id.is_null()) d.id = proximo(c, "ZENDA_PCP.SQ_LOTE_ENTRADA");
    // Each new lot gets its own box number from the database.
    const Value caixa =
        gera_numero_caixa(c, "ZENDA_PCP.PKG_LOTE_ENTRADA.GERA_NUMERO_CAIXA", chave_caixa);
    db::Params trocas{{"ID_LOTE_ENTRADA", d.id},
                      {"NUMERO_CAIXA", caixa},
                      {"PESO", de_milesimos(d.peso)},
                      {"QUANTIDADE", de_milesimos(d.quantidade)}};
    // For non-production lots a pallet id of 0 or null is stored as null; production lots copy the
    // model's pallet columns unchanged.
    if (!producao)
      for (const char* pallet : {"ID_PALLET", "ID_PALLET_EXPEDICAO"}) {
        const Value v = col(pallet);
        if (v.is_null() || v.as_double() == 0) trocas[pallet] = Value();
      }
    // USUARIO_CRIACAO takes the database user, and every other column not replaced comes from the
    // newest picked lot.
    insere_copia(c, "ZENDA_PCP.LOTE_ENTRADA", lotes, 0, trocas, {"USUARIO_CRIACAO"});
    // The account history of each new lot is its new box number.
    copia_conta_corrente(c, conta, d.id, d, caixa);
  }
}

// Received lots: their receiving items are removed (and, on a triangular
// transfer, their loaded boxes) and new receiving items made from the last
// one; the database makes the stock lot of each new item.
void agrupa_recepcao(db::Connection& c, const std::vector<std::int64_t>& ids, const Value& id_novo,
                     const Value& id_pallet, double peso, double quantidade) {
  db::Params params;
  const std::string in = clausula_in(ids, params);
  // Only lots made from a receiving item are kept; descending order puts the newest lot first and
  // the oldest last.
  const db::ResultSet lotes = c.query(
      "SELECT le.ID_LOTE_ENTRADA, le.PESO, le.QUANTIDADE, le.ID_ITEM_PEDIDO_LOTE,\n"
      "       it.ID_ITEM_RECEPCAO_PRODUTO, r.TIPO_RECEPCAO, r.CODIGO_EMPRESA\n"
      "  FROM zenda_pcp.lote_entrada le, zenda_ven.item_recepcao_produto it,\n"
      "       zenda_ven.recepcao_produto r\n"
      " WHERE le.ID_LOTE_ENTRADA IN " +
          in +
          "\n   AND it.ID_ITEM_RECEPCAO_PRODUTO = le.ID_ITEM_RECEPCAO_PRODUTO\n"
          "   AND r.ID_RECEPCAO_PRODUTO = it.ID_RECEPCAO_PRODUTO\n"
          " ORDER BY le.ID_LOTE_ENTRADA DESC",
      params);
  if (lotes.rows.empty()) return;
  // Columns 1 and 2 are PESO and QUANTIDADE by their position in the select.
  std::int64_t total_peso = 0, total_quantidade = 0;
  for (const auto& row : lotes.rows) {
    total_peso += milesimos(row[1]);
    total_quantidade += milesimos(row[2]);
  }
  const std::int64_t w = milesimos(peso), q = milesimos(quantidade);
  confere_valores(total_peso, total_quantidade, w, q);

  // Account rows come from the newest lot, row 0.
  const db::ResultSet conta = conta_corrente(c, lotes.rows[0][0]);
  // The model is the receiving item of the oldest picked lot, the last row.
  const auto& ultima = lotes.rows.back();
  // The model is read before the loop below deletes its row.
  const db::ResultSet modelo = c.query(
      "SELECT it.* FROM zenda_ven.item_recepcao_produto it\n"
      " WHERE it.ID_ITEM_RECEPCAO_PRODUTO = :ITEM",
      {{"ITEM", ultima[4]}});
  for (const auto& row : lotes.rows) {
    define_empresa(c, row[6]);
    // On a receiving of type "X" with a sold-box link, the link is removed and its order item
    // recounted.
    if (db::text_or_empty(row[5]) == "X" && !row[3].is_null()) {
      // The order item is read before the delete, since only the link row holds it.
      const db::ResultSet item = c.query(
          "SELECT SEQUENCIAL_ITEM_PEDIDO FROM zenda_ven.item_pedido_lote"
          " WHERE ID_ITEM_PEDIDO_LOTE = :ID",
          {{"ID", row[3]}});
      c.execute("DELETE FROM zenda_ven.item_pedido_lote WHERE ID_ITEM_PEDIDO_LOTE = :ID",
                {{"ID", row[3]}});
      // atualiza_item_pedido runs after the delete, so it sees the order item without this box.
      if (!item.rows.empty()) atualiza_item_pedido(c, item.rows[0][0]);
    }
    c.execute("DELETE FROM zenda_ven.item_recepcao_produto WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
              {{"ID", row[4]}});
  }
  // New items and box numbers use the company of the model's receiving.
  const Value empresa = ultima[6];
  // The model's pallet wins; when it is null the caller's pallet, or null when that was 0 or less,
  // is used.
  const int pallet_col = modelo.column_index("ID_PALLET");
  const Value pallet = modelo.rows[0][static_cast<std::size_t>(pallet_col)].is_null()
                           ? id_pallet
                           : modelo.rows[0][static_cast<std::size_t>(pallet_col)];
  for (Divisao d : divide(id_novo, total_peso, total_quantidade, w, q)) {
    if (d.id.is_null()) d.id = proximo(c, "ZENDA_VEN.SQ_ITEM_RECEPCAO_PRODUTO");
    const Value caixa =
        gera_numero_caixa(c, "ZENDA_VEN.PKG_ITEM_RECEPCAO_PRODUTO.GERA_NUMERO_CAIXA", empresa);
    // PESO_BRUTO is set equal to the net weight of the split.
    insere_copia(c, "ZENDA_VEN.ITEM_RECEPCAO_PRODUTO", modelo, 0,
                 {{"ID_ITEM_RECEPCAO_PRODUTO", d.id},
                  {"NUMERO_CAIXA", caixa},
                  {"QUANTIDADE", de_milesimos(d.quantidade)},
                  {"PESO", de_milesimos(d.peso)},
                  {"PESO_BRUTO", de_milesimos(d.peso)},
                  {"ID_PALLET", pallet}},
                 {"USUARIO"});
    // The box number of the stock lot linked to the new item, read back right after the insert,
    // becomes the account history; it is null when no such lot is found.
    const db::ResultSet lote = c.query(
        "SELECT NUMERO_CAIXA FROM zenda_pcp.lote_entrada WHERE ID_ITEM_RECEPCAO_PRODUTO = :ITEM",
        {{"ITEM", d.id}});
    copia_conta_corrente(c, conta, d.id, d, lote.rows.empty() ? Value() : lote.rows[0][0]);
  }
}

}  // namespace

}  // namespace expedicao

// Lists per product how many items of one receiving, on one day, have been completed.
frame::ResultList TExpedicao::getResumoProdutoCaixasIncompletas(double id_recepcao,
                                                                const std::string& data_recepcao) {
  // The receiving id is bound through identifier_value and the date through date_text, then the
  // query is opened.
  frame::Query& q = query(expedicao::tResumoProdutoCaixasIncompletas);
  q.set_param("ID_RECEPCAO_PRODUTO", frame::identifier_value(id_recepcao));
  q.set_param("DATA_RECEPCAO", db::Value(date_text(data_recepcao)));
  return expedicao::opened(q);
}

// Writes the same weight, quantity, dates and INCOMPLETA to a receiving item and to its stock lot;
// an empty data_abate is stored as null.
void TExpedicao::atualizarLoteEntradaIncompleta(double id_item_recepcao, double peso,
                                                double quantidade, double incompleta,
                                                const std::string& data_producao,
                                                const std::string& data_validade,
                                                const std::string& data_abate) {
  const db::Params params{
      {"ID_ITEM_RECEPCAO_PRODUTO", frame::identifier_value(id_item_recepcao)},
      {"PESO", frame::identifier_value(peso)},
      {"QUANTIDADE", frame::identifier_value(quantidade)},
      {"INCOMPLETA", frame::identifier_value(incompleta)},
      {"DATA_PRODUCAO", db::Value(date_text(data_producao))},
      {"DATA_VALIDADE", db::Value(date_text(data_validade))},
      {"DATA_ABATE", data_abate.empty() ? db::Value() : db::Value(date_text(data_abate))},
  };
  db::Connection& c = connection_.get();
  // The same switch-off text is used on success and on failure.
  const char* const desliga = "BEGIN ZENDA.PKG_RPL.disable_replication_mode; END;";
  try {
    // Both updates run in one transaction with replication mode on.
    expedicao::em_transacao(c, [&] {
      c.execute("BEGIN ZENDA.PKG_RPL.enable_replication_mode; END;");
      c.execute(
          "UPDATE ZENDA_VEN.ITEM_RECEPCAO_PRODUTO SET INCOMPLETA = :INCOMPLETA,\n"
          "       DATA_PRODUCAO = :DATA_PRODUCAO, DATA_VALIDADE = :DATA_VALIDADE,\n"
          "       DATA_ABATE = :DATA_ABATE, PESO = :PESO, QUANTIDADE = :QUANTIDADE\n"
          " WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID_ITEM_RECEPCAO_PRODUTO",
          params);
      // DATA_ATUALIZACAO and USER_ATUALIZACAO are set only when INCOMPLETA is 1 and cleared
      // otherwise.
      c.execute(
          "UPDATE ZENDA_PCP.LOTE_ENTRADA SET INCOMPLETA = :INCOMPLETA,\n"
          "       DATA_PRODUCAO = :DATA_PRODUCAO, DATA_VALIDADE = :DATA_VALIDADE,\n"
          "       DATA_ABATE = :DATA_ABATE, PESO = :PESO, QUANTIDADE = :QUANTIDADE,\n"
          "       DATA_ATUALIZACAO = DECODE( :INCOMPLETA ,1, SYSDATE ,NULL ),\n"
          "       USER_ATUALIZACAO = DECODE( :INCOMPLETA ,1, TRIM(USER) ,NULL )\n"
          " WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID_ITEM_RECEPCAO_PRODUTO",
          params);
      c.execute(desliga);
    });
  } catch (...) {
    // Replication mode is the session's: it is switched off on a failure too.
    try {
      // A failure while switching off is swallowed, so the original exception is the one rethrown.
      c.execute(desliga);
    } catch (...) {
    }
    throw;
  }
}

// Every branch requires :TIPO to equal its code, so an unknown tipo returns no rows; ID_CHAVE is
// parsed using the regional settings.
frame::ResultList TExpedicao::getPalletAgrupadoPorLote(const std::string& id_chave,
                                                       const std::string& codigo_produto,
                                                       const std::string& tipo) {
  frame::Query& q = query(expedicao::tPalletAgrupadoPorLote);
  q.set_param("ID_CHAVE", expedicao::numero_texto(id_chave, context().settings.regional));
  q.set_param("CODIGO_PRODUTO", db::Value(codigo_produto));
  q.set_param("TIPO", db::Value(tipo));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::inserirLoteAgrupado(const std::string& lista_entradas,
                                                  const std::string& tipo, double id_pallet,
                                                  double peso, double quantidade,
                                                  bool desmontar_pallet) {
  // The list is parsed before any database work, so a bad list changes nothing.
  const std::vector<std::int64_t> ids = expedicao::lista_lotes(lista_entradas);
  // NaN or infinite values are refused here, since llround cannot give them a meaning.
  if (!std::isfinite(peso) || !std::isfinite(quantidade))
    throw frame::Error(expedicao::kPesoInvalido, frame::ErrorKind::BadArgument);
  db::Connection& c = connection_.get();
  frame::Query& lote = query(expedicao::tLoteEntrada);
  expedicao::em_transacao(c, [&] {
    // Any tipo other than OP, EP, EL or MA, including PP and PR, is grouped as received stock.
    const bool recepcao = tipo != "OP" && tipo != "EP" && tipo != "EL" && tipo != "MA";
    // The id is taken before grouping, so the first new lot or item uses it and the query below
    // finds it.
    const db::Value id_novo = expedicao::proximo(
        c, recepcao ? "ZENDA_VEN.SQ_ITEM_RECEPCAO_PRODUTO" : "ZENDA_PCP.SQ_LOTE_ENTRADA");
    if (recepcao)
      expedicao::agrupa_recepcao(c, ids, id_novo,
                                 id_pallet > 0 ? frame::identifier_value(id_pallet) : db::Value(),
                                 peso, quantidade);
    else
      expedicao::agrupa_lotes(c, tipo == "OP", ids, id_novo, peso, quantidade);
    // Only one of the two keys is real; the other is bound as 0.
    lote.set_param("ID_LOTE_ENTRADA", recepcao ? db::Value(0) : id_novo);
    lote.set_param("ID_ITEM_RECEPCAO_PRODUTO", recepcao ? id_novo : db::Value(0));
    lote.open();
    // The pallet is dismantled only after the grouping, and only when a pallet id above 0 was
    // given.
    if (desmontar_pallet && id_pallet > 0)
      c.execute("BEGIN ZENDA_PCP.PKG_PALLET.DESMONTAR_PALLET(:ID_PALLET , 1); END;",
                {{"ID_PALLET", frame::identifier_value(id_pallet)}});
    // An empty result raises NotFound inside the transaction.
    if (lote.empty())
      throw frame::Error("Falha na geração da nova pesagem!", frame::ErrorKind::NotFound);
  });
  // Returns the new lot as read by tLoteEntrada.
  return frame::ResultList::of(lote);
}

}  // namespace services
