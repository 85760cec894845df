// TEstoque.setPalletAgrupado: the boxes a label names (a receiving label "RP"
// or a pallet label "P") grouped onto a pallet as one lot, in one
// transaction. Produced boxes and received boxes are grouped apart, each
// group with its own weight and quantity.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

// The boxes to group: by receiving order and product (only when ID_PALLET is
// 0), or the live boxes of a pallet.
const frame::QueryDef& tLoteEtiquetasPallet = estoque::queries().add({
    .name = "tLoteEtiquetasPallet",
    .sql = "SELECT l.ID_LOTE_ENTRADA, l.NUMERO_CAIXA, pr.CODIGO_PRODUTO, pr.FORMA_MOVIMENTACAO,\n"
           "       l.SEQUENCIAL_PRODUTO, ir.ID_RECEPCAO_PRODUTO, l.ID_PALLET, rp.CODIGO_EMPRESA,\n"
           "       ir.PESO, ir.QUANTIDADE\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_ven.item_recepcao_produto ir,\n"
           "       zenda_ven.recepcao_produto rp, zenda_ven.produto pr\n"
           " WHERE :ID_PALLET = 0\n"
           "   AND rp.id_recepcao_produto = :ID_RECEPCAO_PRODUTO\n"
           "   AND ir.id_recepcao_produto = rp.id_recepcao_produto\n"
           "   AND l.id_item_recepcao_produto = ir.id_item_recepcao_produto\n"
           "   AND pr.sequencial_produto = l.sequencial_produto\n"
           "   AND pr.codigo_produto = :CODIGO_PRODUTO\n"
           "   AND NVL(l.expedido, 0) = 0 AND NVL(l.cancelado, 0) = 0\n"
           "UNION ALL\n"
           "SELECT l.ID_LOTE_ENTRADA, l.NUMERO_CAIXA, pr.CODIGO_PRODUTO, pr.FORMA_MOVIMENTACAO,\n"
           "       l.SEQUENCIAL_PRODUTO, NVL(ir.ID_RECEPCAO_PRODUTO, 0), l.ID_PALLET,\n"
           "       a.CODIGO_EMPRESA, l.PESO, l.QUANTIDADE\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_ven.item_recepcao_produto ir,\n"
           "       zenda_ven.produto pr, zenda_mat.almoxarifado a\n"
           " WHERE l.id_pallet = :ID_PALLET\n"
           "   AND ir.id_item_recepcao_produto(+) = l.id_item_recepcao_produto\n"
           "   AND pr.sequencial_produto(+) = l.sequencial_produto\n"
           "   AND a.codigo_almoxarifado(+) = l.codigo_almoxarifado\n"
           "   AND NVL(l.expedido, 0) = 0 AND NVL(l.cancelado, 0) = 0\n"
           "ORDER BY 1",
});

// What a receiving label holds: "RP", the product code in 9 characters, then
// the receiving order.
struct EtiquetaRecepcao {
  std::string codigo_produto;
  std::int64_t id_recepcao_produto = 0;
};
EtiquetaRecepcao read_receiving_label(const std::string& etiqueta) {
  // Splits a receiving label by fixed positions. For "RP00063000163001", characters 2 to 10 give
  // "000630001" and everything from 11 gives "63001". A label too short for a part leaves that
  // part empty before integer_of reads it.
  const std::string produto = etiqueta.size() > 2 ? etiqueta.substr(2, 9) : std::string();
  const std::string recepcao = etiqueta.size() > 11 ? etiqueta.substr(11) : std::string();
  EtiquetaRecepcao r;
  // The product code goes through integer_of and back to text, so std::to_string drops its leading
  // zeros: "000630001" becomes "630001", the text the query compares with pr.codigo_produto.
  r.codigo_produto = std::to_string(estoque::integer_of(produto));
  r.id_recepcao_produto = estoque::integer_of(recepcao);
  return r;
}

// One group of boxes and its own totals.
struct Grupo {
  // These are the ID_LOTE_ENTRADA values of the group, in row order. group_produced and
  // group_received bind them as an IN list and take the numerically largest as the lot whose
  // ledger entry is copied.
  std::vector<db::Value> lotes;
  double peso = 0;
  double quantidade = 0;
};

// ":P0, :P1, ..." with the values bound, never written into the text.
std::string bound_id_list(const std::vector<db::Value>& values, db::Params& params,
                          const char* prefix = "L") {
  // For three values with the default prefix the list is ":L0, :L1, :L2" and params gains L0, L1
  // and L2. An empty vector gives an empty list, so callers pass only groups holding at least one
  // lot, which setPalletAgrupado checks before calling.
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string name = prefix + std::to_string(i);
    list += (i ? ", :" : ":") + name;
    params[name] = values[i];
  }
  return list;
}

// Copies one row of a table with some columns replaced (values bound).
void copy_row_with(db::Connection& db, const std::string& table, const std::string& key_column,
                   const db::Value& key, const std::map<std::string, db::Value>& replaced) {
  // Builds one INSERT ... SELECT from the table's own column list. A replaced column reads a bound
  // :N parameter, and every other column reads itself from the row whose key_column equals
  // :CHAVE_ORIGEM. No source row means nothing is inserted, and a replaced name matching no column
  // is ignored.
  std::string names, values;
  db::Params params{{"CHAVE_ORIGEM", key}};
  int n = 0;
  for (const db::Column& c : db.table_columns(table)) {
    names += (names.empty() ? "" : ", ") + c.name;
    std::string value = c.name;
    // Names match case-insensitively, and each match takes the next N number, so N0, N1 and so on
    // never collide with CHAVE_ORIGEM.
    for (const auto& [column, v] : replaced)
      if (db::iequals(column, c.name)) {
        const std::string p = "N" + std::to_string(n++);
        params[p] = v;
        value = ":" + p;
      }
    values += (values.empty() ? "" : ", ") + value;
  }
  db.execute("INSERT INTO " + table + " (" + names + ") SELECT " + values + " FROM " + table +
                 " WHERE " + key_column + " = :CHAVE_ORIGEM",
             params);
}

db::Value first_value_of(db::Connection& db, std::string_view sql, const db::Params& params = {}) {
  const db::ResultSet rs = db.query(sql, params);
  // Returns a null Value when the query gives no row, or a row without columns, so aggregates and
  // sequence values are read the same way.
  return rs.rows.empty() || rs.rows[0].empty() ? db::Value() : rs.rows[0][0];
}

void set_empresa_do_lote(db::Connection& db, const db::Value& empresa) {
  db.execute("BEGIN ZENDA.PKG_ZENDA.SET_EMPRESA(:CODIGO_EMPRESA); END ; ",
             {{"CODIGO_EMPRESA", db::Value(estoque::id_text(empresa))}});
}

// The live lot already on the target pallet, 0 when none.
std::int64_t lote_no_pallet(db::Connection& db, std::int64_t id_pallet) {
  // MAX over the pallet's live lots is null when there are none, and number_or_zero turns that
  // into 0, the value callers test with lote_alvo > 0. With several live lots, the highest id is
  // the target.
  return static_cast<std::int64_t>(db::number_or_zero(
      first_value_of(db,
                     "SELECT MAX(l.id_lote_entrada) FROM zenda_pcp.lote_entrada l\n"
                     " WHERE l.id_pallet = :ID_PALLET_NOVO\n"
                     "   AND NVL(l.cancelado, 0) = 0 AND NVL(l.expedido, 0) = 0",
                     {{"ID_PALLET_NOVO", db::Value(id_pallet)}})));
}

// The latest ledger entry of a lot; 0 when it has none.
std::int64_t ledger_entry(db::Connection& db, const db::Value& id_lote) {
  return static_cast<std::int64_t>(
      db::number_or_zero(first_value_of(db,
                                        "SELECT MAX(c.sequencial_conta_corrente)\n"
                                        "  FROM zenda_ven.conta_corrente_produto c\n"
                                        " WHERE c.id_lote_entrada = :ID_LOTE_ENTRADA",
                                        {{"ID_LOTE_ENTRADA", id_lote}})));
}

// Weight and quantity added to the lot already on the pallet: to its ledger
// entries, then, in replication mode, to the rows `also` names and the lot.
void add_to_pallet_lot(db::Connection& db, std::int64_t lote_alvo, const Grupo& g,
                       const std::vector<std::pair<std::string, db::Params>>& also = {}) {
  // One parameter set serves both updates. The ledger's QUANTIDADE takes the group's weight and
  // QUANTIDADE2 its quantity, the same mapping copy_ledger writes.
  const db::Params totals{{"PESO", db::Value(g.peso)},
                          {"QTDE", db::Value(g.quantidade)},
                          {"LOTE", db::Value(lote_alvo)}};
  db.execute(
      "UPDATE zenda_ven.conta_corrente_produto\n"
      "   SET quantidade = NVL(quantidade, 0) + :PESO, quantidade2 = NVL(quantidade2, 0) + :QTDE\n"
      " WHERE id_lote_entrada = :LOTE",
      totals);
  // Replication mode covers only the `also` statements and the lot update; the ledger update above
  // runs before it is switched on.
  db.execute("BEGIN ZENDA.PKG_RPL.ENABLE_REPLICATION_MODE; END;");
  try {
    for (const auto& [sql, params] : also) db.execute(sql, params);
    db.execute(
        "UPDATE zenda_pcp.lote_entrada\n"
        "   SET peso = NVL(peso, 0) + :PESO, quantidade = NVL(quantidade, 0) + :QTDE\n"
        " WHERE id_lote_entrada = :LOTE",
        totals);
  } catch (...) {
    // Replication mode is switched off on the error path too before rethrowing, so a failing
    // statement does not leave the connection in that mode; setPalletAgrupado then rolls the
    // transaction back.
    db.execute("BEGIN ZENDA.PKG_RPL.DISABLE_REPLICATION_MODE; END;");
    throw;
  }
  db.execute("BEGIN ZENDA.PKG_RPL.DISABLE_REPLICATION_MODE; END;");
}

void copy_ledger(db::Connection& db, std::int64_t entry, const Grupo& g, const db::Value& id_lote,
                 const db::Value& numero_caixa) {
  // A lot with no ledger entry (0 from ledger_entry) gets no copied entry.
  if (entry <= 0) return;
  // The new entry copies the source entry with a fresh sequence value, the group's weight and
  // quantity, the session user, the new lot id and the box number as HISTORICO.
  copy_row_with(
      db, "zenda_ven.conta_corrente_produto", "SEQUENCIAL_CONTA_CORRENTE", db::Value(entry),
      {{"SEQUENCIAL_CONTA_CORRENTE",
        first_value_of(db, "SELECT zenda_ven.sq_conta_corrente_produto.NEXTVAL FROM DUAL")},
       {"QUANTIDADE", db::Value(g.peso)},
       {"QUANTIDADE2", db::Value(g.quantidade)},
       {"USUARIO", db::Value(db.user_name())},
       {"ID_LOTE_ENTRADA", id_lote},
       {"HISTORICO", numero_caixa}});
}

// Produced boxes: the lots (those with a production order) give way to one
// new lot on the pallet, or their weight joins the pallet's lot.
void group_produced(db::Connection& db, const Grupo& g, std::int64_t id_pallet) {
  db::Params params;
  const std::string in = bound_id_list(g.lotes, params);
  // Only lots with a tabela_pcp row take part (inner join). They are sorted newest first, so row 0
  // is the lot that is copied, whose production line numbers the new box and whose company is set.
  const db::ResultSet n = db.query(
      "SELECT l.ID_LOTE_ENTRADA, t.ID_LINHA_PRODUCAO, a.CODIGO_EMPRESA\n"
      "  FROM zenda_pcp.lote_entrada l, zenda_pcp.tabela_pcp t, zenda_mat.almoxarifado a\n"
      " WHERE l.id_lote_entrada IN (" +
          in +
          ")\n"
          "   AND t.id_tabela_pcp = l.id_tabela_pcp\n"
          "   AND a.codigo_almoxarifado(+) = l.codigo_almoxarifado\n"
          " ORDER BY l.id_lote_entrada DESC",
      params);
  // When none of the group's lots has a production table, nothing is deleted or created and those
  // lots stay where they are.
  if (n.rows.empty()) return;
  const db::Value id_n = n.rows[0][0];
  const db::Value linha = n.rows[0][1];
  set_empresa_do_lote(db, n.rows[0][2]);
  // This takes the numerically largest id among all the group's lots, not only those the query
  // kept. For 105, 98 and 112 it is 112, whose latest ledger entry is copied.
  db::Value ultimo = g.lotes.front();
  for (const auto& v : g.lotes)
    if (db::number_or_zero(v) > db::number_or_zero(ultimo)) ultimo = v;
  // Both reads happen before the DELETE below removes the group's lots.
  const std::int64_t entry = ledger_entry(db, ultimo);
  const std::int64_t lote_alvo = lote_no_pallet(db, id_pallet);

  const db::Value numero_caixa =
      first_value_of(db, "SELECT zenda_pcp.pkg_lote_entrada.gera_numero_caixa(:LINHA) FROM DUAL",
                     {{"LINHA", linha}});
  // A new lot id is drawn whether or not a target lot exists; it is used only when none does.
  const db::Value id_novo =
      first_value_of(db, "SELECT zenda_pcp.sq_lote_entrada.NEXTVAL FROM DUAL");
  // The new lot is copied from the newest lot before the group's lots go.
  if (lote_alvo <= 0)
    copy_row_with(db, "zenda_pcp.lote_entrada", "ID_LOTE_ENTRADA", id_n,
                  {{"ID_LOTE_ENTRADA", id_novo},
                   {"NUMERO_CAIXA", numero_caixa},
                   {"PESO", db::Value(g.peso)},
                   {"QUANTIDADE", db::Value(g.quantidade)},
                   {"ID_PALLET", db::Value(id_pallet)},
                   {"USUARIO_CRIACAO", db::Value(db.user_name())}});
  // Removes every lot of the group, including the one just copied from. The copy above must run
  // first because it selects from that row.
  db.execute("DELETE FROM zenda_pcp.lote_entrada WHERE id_lote_entrada IN (" + in + ")", params);
  // With a lot already on the pallet, the group's totals are added to it and no new lot or ledger
  // copy is made. Otherwise the new lot gets a copy of the ledger entry.
  if (lote_alvo > 0)
    add_to_pallet_lot(db, lote_alvo, g);
  else
    copy_ledger(db, entry, g, id_novo, numero_caixa);
}

// Received boxes: their receiving items give way to one new item on the
// pallet (its stock lot comes with it), or their weight joins the pallet's lot.
void group_received(db::Connection& db, const Grupo& g, std::int64_t id_pallet) {
  db::Params params;
  const std::string in = bound_id_list(g.lotes, params);
  // Lists the receiving items of the group's lots, newest lot first, so the last row is the oldest
  // lot, whose item is copied into the new item.
  const db::ResultSet rows = db.query(
      "SELECT ir.ID_ITEM_RECEPCAO_PRODUTO, rp.CODIGO_EMPRESA\n"
      "  FROM zenda_pcp.lote_entrada l, zenda_ven.item_recepcao_produto ir,\n"
      "       zenda_ven.recepcao_produto rp\n"
      " WHERE l.id_lote_entrada IN (" +
          in +
          ")\n"
          "   AND ir.id_item_recepcao_produto = l.id_item_recepcao_produto\n"
          "   AND rp.id_recepcao_produto = ir.id_recepcao_produto\n"
          " ORDER BY l.id_lote_entrada DESC",
      params);
  // When no lot of the group is tied to a receiving item, nothing changes.
  if (rows.rows.empty()) return;
  db::Value ultimo = g.lotes.front();
  for (const auto& v : g.lotes)
    if (db::number_or_zero(v) > db::number_or_zero(ultimo)) ultimo = v;
  const std::int64_t lote_alvo = lote_no_pallet(db, id_pallet);
  // Every row's item is deleted. Only the last row also draws a box number and an item id and,
  // without a target lot, copies its item onto the pallet with the group's totals.
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    const db::Value item = rows.rows[i][0];
    const db::Value empresa = rows.rows[i][1];
    set_empresa_do_lote(db, empresa);
    // This is always the entry of the group's highest lot id, the same on every pass; only the
    // last pass uses it.
    const std::int64_t entry = ledger_entry(db, ultimo);
    const bool last = i + 1 == rows.rows.size();  // the oldest lot
    db::Value id_novo;
    if (last) {
      const db::Value numero_caixa = first_value_of(
          db, "SELECT zenda_ven.pkg_item_recepcao_produto.gera_numero_caixa(:EMPRESA) FROM DUAL",
          {{"EMPRESA", empresa}});
      id_novo = first_value_of(db, "SELECT zenda_ven.sq_item_recepcao_produto.NEXTVAL FROM DUAL");
      // The copy reads the item row before the DELETE below removes it.
      if (lote_alvo <= 0)
        copy_row_with(db, "zenda_ven.item_recepcao_produto", "ID_ITEM_RECEPCAO_PRODUTO", item,
                      {{"ID_ITEM_RECEPCAO_PRODUTO", id_novo},
                       {"NUMERO_CAIXA", numero_caixa},
                       {"QUANTIDADE", db::Value(g.quantidade)},
                       {"PESO", db::Value(g.peso)},
                       {"PESO_BRUTO", db::Value(g.peso)},
                       {"USUARIO", db::Value(db.user_name())},
                       {"ID_PALLET", db::Value(id_pallet)}});
    }
    db.execute("DELETE FROM zenda_ven.item_recepcao_produto WHERE id_item_recepcao_produto = :ITEM",
               {{"ITEM", item}});
    if (!last) continue;
    if (lote_alvo > 0) {
      add_to_pallet_lot(
          db, lote_alvo, g,
          {{"UPDATE zenda_ven.item_recepcao_produto\n"
            "   SET peso = NVL(peso, 0) + :PESO, quantidade = NVL(quantidade, 0) + :QTDE\n"
            " WHERE id_item_recepcao_produto = :ITEM",
            {{"PESO", db::Value(g.peso)}, {"QTDE", db::Value(g.quantidade)}, {"ITEM", item}}}});
    } else {
      // The ledger follows the new box only when there is one: the weight
      // that joined the pallet's lot is already booked on its entries.
      const db::Value numero = first_value_of(
          db, "SELECT numero_caixa FROM zenda_pcp.lote_entrada WHERE id_lote_entrada = :ID",
          {{"ID", id_novo}});
      // The box number is read back from the stock lot whose id equals the new item id, not taken
      // from the number drawn above, and copy_ledger books the group's totals under that id.
      copy_ledger(db, entry, g, id_novo, numero);
    }
  }
}

}  // namespace

frame::ResultList TEstoque::setPalletAgrupado(const std::string& etiqueta, double id_pallet_arg) {
  // The pallet id arrives as a double and is truncated toward zero, so 63003.9 would become 63003.
  const auto id_pallet = static_cast<std::int64_t>(id_pallet_arg);
  db::Connection& db = connection_.get();
  // Both groups are written in this one transaction. Any exception, including the frame::Error
  // checks below, rolls everything back and is rethrown.
  db.start_transaction();
  try {
    // The target pallet is read with product, store and origin zeroed. Its ID_RECEPCAO_PALLET,
    // ID_PALLET and SEQUENCIAL_PRODUTO drive the checks below.
    frame::Query& alvo = query(estoque::tPallet);
    alvo.set_param("ID_PALLET", db::Value(id_pallet));
    alvo.set_param("SEQUENCIAL_PRODUTO", db::Value(0));
    alvo.set_param("CODIGO_ALMOXARIFADO", db::Value(0));
    alvo.set_param("ORIGEM", db::Value("0"));
    alvo.open();

    frame::Query& caixas = query(tLoteEtiquetasPallet);
    // These defaults switch the union's first branch off, because pallet -1 fails :ID_PALLET = 0.
    caixas.set_param("ID_RECEPCAO_PRODUTO", db::Value(0));
    caixas.set_param("CODIGO_PRODUTO", db::Value("T"));
    caixas.set_param("ID_PALLET", db::Value(-1));
    // An "RP" label selects the first branch (ID_PALLET 0) by receiving order and product, and a
    // "P" label selects the second branch with the number after "P". Any other label leaves the
    // query unopened, which the check below reports as no labels found.
    if (etiqueta.rfind("RP", 0) == 0) {
      const EtiquetaRecepcao r = read_receiving_label(etiqueta);
      caixas.set_param("ID_RECEPCAO_PRODUTO", db::Value(r.id_recepcao_produto));
      caixas.set_param("CODIGO_PRODUTO", db::Value(r.codigo_produto));
      caixas.set_param("ID_PALLET", db::Value(0));
      caixas.open();
    } else if (etiqueta.rfind('P', 0) == 0) {
      caixas.set_param("ID_PALLET", db::Value(estoque::integer_of(etiqueta.substr(1))));
      caixas.open();
    }
    const frame::Table& t = caixas.table();
    if (!caixas.active() || t.rows.empty())
      throw frame::Error("Não foi encontrado Etiquetas para serem Palletizadas!");
    auto col = [&](const frame::Row& row, const char* name) {
      return estoque::field_value(t, row, name);
    };
    const frame::Row& first = t.rows.front();
    // Only the first box is checked for lot grouping ("L") and, below, for receiving and pallet;
    // the product check alone runs on every row.
    if (db::text_or_empty(col(first, "FORMA_MOVIMENTACAO")) != "L")
      throw frame::Error("Atenção! Produto ( " + db::text_or_empty(col(first, "CODIGO_PRODUTO")) +
                         " ), não esta marcado que utiliza agrupamento por lote");
    const double recepcao_alvo = db::number_or_zero(alvo.value("ID_RECEPCAO_PALLET"));
    const double recepcao_caixa = db::number_or_zero(col(first, "ID_RECEPCAO_PRODUTO"));
    // A target pallet tied to a receiving order accepts only boxes of that order. Target 63001
    // with a box from 63002, or with a produced box whose receiving id is 0, is refused with a
    // message naming the case.
    if (recepcao_alvo != 0 && recepcao_alvo != recepcao_caixa) {
      const std::string head =
          "Operação não permitida! O Pallet que esta sendo montando pertence a recepção( " +
          estoque::id_text(alvo.value("ID_RECEPCAO_PALLET"));
      if (recepcao_caixa != 0)
        throw frame::Error(head + " e a etiqueta lida pertence a recepção ( " +
                           estoque::id_text(col(first, "ID_RECEPCAO_PRODUTO")) + " )! ");
      throw frame::Error(head + " e a etiqueta lida não foi gerada por uma recepção!");
    }
    // Grouping a pallet's boxes onto that same pallet is refused; the comparison uses only the
    // first box's pallet.
    if (db::number_or_zero(col(first, "ID_PALLET")) == db::number_or_zero(alvo.value("ID_PALLET")))
      throw frame::Error("Operação não permitida! A etiqueta lida já pertence ao pallet atual! ");
    set_empresa_do_lote(db, col(first, "CODIGO_EMPRESA"));

    const double produto_alvo = db::number_or_zero(alvo.value("SEQUENCIAL_PRODUTO"));
    Grupo produzidas, recebidas;
    for (const frame::Row& row : t.rows) {
      // A target pallet with product 0 accepts any product; otherwise every box must have the
      // pallet's SEQUENCIAL_PRODUTO.
      if (produto_alvo != 0 && produto_alvo != db::number_or_zero(col(row, "SEQUENCIAL_PRODUTO")))
        throw frame::Error("Produto do Pallet lido, diferente do pallet informado para Paletizar!");
      // Boxes without a receiving order count as produced and the rest as received; each group
      // keeps its own lot ids and sums.
      Grupo& g = db::number_or_zero(col(row, "ID_RECEPCAO_PRODUTO")) == 0 ? produzidas : recebidas;
      g.lotes.push_back(col(row, "ID_LOTE_ENTRADA"));
      g.peso += db::number_or_zero(col(row, "PESO"));
      g.quantidade += db::number_or_zero(col(row, "QUANTIDADE"));
    }
    // Weights and quantities are stored with three decimals: the sums too.
    for (Grupo* g : {&produzidas, &recebidas}) {
      // For example, 0.1 + 0.2 sums to 0.30000000000000004 and is stored back as 0.3.
      g->peso = std::round(g->peso * 1000) / 1000;
      g->quantidade = std::round(g->quantidade * 1000) / 1000;
    }
    // Produced boxes are handled before received ones. Each call looks up the pallet's live lot
    // again, so a lot the produced group created becomes the target of the received group.
    if (!produzidas.lotes.empty()) group_produced(db, produzidas, id_pallet);
    if (!recebidas.lotes.empty()) group_received(db, recebidas, id_pallet);
    db.commit();
  } catch (...) {
    db.rollback_all();
    throw;
  }
  // Success returns a tSequence table of one row whose ID is always 0; it is built after the
  // commit, outside the try.
  frame::Table sequence;
  sequence.name = "tSequence";
  sequence.fields.push_back({.name = "ID", .type = db::DataType::Integer});
  sequence.add_row({db::Value(0)});
  frame::ResultList result;
  result.add("tSequence", std::move(sequence));
  return result;
}

}  // namespace services
