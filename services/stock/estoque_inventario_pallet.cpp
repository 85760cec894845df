// Pallet counts at inventory addresses: the pre-read of a pallet label
// (getBuscaProdutoPallet), the pallet count that writes a count row for
// every box on the pallet, and the box reads that fill a pallet's count at
// the counting address.
#include <cctype>

#include "frame/change_applier.h"
#include "frame/error.h"
#include "services/stock/estoque_inventario.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

using estoque::Caixa;
using estoque::ContagemInventario;
using estoque::Contexto;
using estoque::LeituraTerminal;

// One row per product on the pallet, any state: a mixed pallet shows
// "MISTO" without a product code. The operator fills weight, volume and
// dates and posts them back with the pallet count.
const frame::QueryDef& tBuscaProdutoPallet = estoque::queries().add({
    .name = "tBuscaProdutoPallet",
    .sql = "SELECT DECODE(x.PRODUTOS, 1, x.CODIGO_PRODUTO, NULL) CODIGO_PRODUTO,\n"
           "       DECODE(x.PRODUTOS, 1, x.CODIGO_PRODUTO || ' - ' || x.DESCRICAO, 'MISTO')\n"
           "         DESCRICAO,\n"
           "       x.DIAS_VALIDADE, :ID_PALLET CODBAR, 0 PESO, TRUNC(SYSDATE) DATA_PRODUCAO,\n"
           "       TRUNC(SYSDATE) DATA_VALIDADE, 0 VOLUME\n"
           "  FROM (SELECT p.CODIGO_PRODUTO, p.DESCRICAO, p.DIAS_VALIDADE,\n"
           "               COUNT(*) OVER () PRODUTOS\n"
           "          FROM zenda_pcp.lote_entrada l, zenda_ven.produto p\n"
           "         WHERE l.id_pallet = :ID_PALLET\n"
           "           AND p.sequencial_produto = l.sequencial_produto\n"
           "         GROUP BY p.CODIGO_PRODUTO, p.DESCRICAO, p.DIAS_VALIDADE) x\n"
           " ORDER BY x.CODIGO_PRODUTO",
    .fields =
        {
            {.name = "CODIGO_PRODUTO", .type = db::DataType::Text, .size = 10},
            {.name = "DESCRICAO", .type = db::DataType::Text, .size = 120},
            {.name = "DIAS_VALIDADE", .type = db::DataType::Integer},
            {.name = "CODBAR", .type = db::DataType::Integer},
            {.name = "PESO", .type = db::DataType::Decimal},
            {.name = "DATA_PRODUCAO", .type = db::DataType::DateTime},
            {.name = "DATA_VALIDADE", .type = db::DataType::DateTime},
            {.name = "VOLUME", .type = db::DataType::Decimal},
        },
});

// Pallet counts of a pallet at the inventory's addresses in one count, at
// the address CODIGO_ENDERECO unless it is "0".
const frame::QueryDef& tContagemPalletInventario = estoque::queries().add({
    .name = "tContagemPalletInventario",
    .sql = "SELECT e.BUSCA CODIGO_ENDERECO, e.DESCRICAO, cp.ID_INVENTARIO_CONTAGEM_PALLET\n"
           "  FROM zenda_pcp.inventario_endereco ie, ZENDA_MAT.ENDERECO_ALMOXARIFADO e,\n"
           "       ZENDA_PCP.INVENTARIO_CONTAGEM_PALLET cp\n"
           " WHERE ie.id_inventario = :ID_INVENTARIO\n"
           "   AND e.id_endereco_almoxarifado = ie.id_endereco_almoxarifado\n"
           "   AND cp.id_inventario_endereco = ie.id_inventario_endereco\n"
           "   AND cp.id_pallet = :ID_PALLET\n"
           "   AND cp.numero_contagem = :NUMERO_CONTAGEM\n"
           "   AND e.busca = DECODE(NVL(:CODIGO_ENDERECO, '0'), '0', e.busca, :CODIGO_ENDERECO)\n"
           " ORDER BY cp.ID_INVENTARIO_CONTAGEM_PALLET",
});

// The live lots of a pallet grouped by product, movement form and box
// number: a pallet of one lot has one group of a product moved by lot.
const frame::QueryDef& tLoteUnicoPallet = estoque::queries().add({
    .name = "tLoteUnicoPallet",
    .sql = "SELECT p.FORMA_MOVIMENTACAO, l.SEQUENCIAL_PRODUTO, l.NUMERO_CAIXA\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto p\n"
           " WHERE l.id_pallet = :ID_PALLET\n"
           "   AND NVL(l.cancelado, 0) = 0 AND NVL(l.expedido, 0) = 0\n"
           "   AND p.sequencial_produto = l.sequencial_produto\n"
           " GROUP BY l.SEQUENCIAL_PRODUTO, p.FORMA_MOVIMENTACAO, l.NUMERO_CAIXA\n"
           " ORDER BY l.SEQUENCIAL_PRODUTO, l.NUMERO_CAIXA",
});

// Returns the named column of the first row. The result is null when there are no rows or the
// column is missing.
db::Value inv_primeira(const db::ResultSet& rs, std::string_view name) {
  const int i = rs.column_index(name);
  return rs.rows.empty() || i < 0 ? db::Value() : rs.rows[0][static_cast<std::size_t>(i)];
}

// D4 refuses a pallet found at another address and shows that address's description.
std::string d4(const std::string& descricao) {
  return "Etiqueta não localizada no endereço de Contagem! O Pallet está endereçado em " +
         descricao + ". Por Favor Verifique!";
}
// D5 refuses a pallet for which no boxes or addresses were found.
std::string d5(std::int64_t pallet) {
  return "Não encontrada Caixas para o pallet ( P" + std::to_string(pallet) +
         " ). Por Favor Verifique!";
}
std::string d13(const Contexto& ctx) {
  return "Operação não permitida! Esta caixa não pertence ao almoxarifado da contagem " +
         ctx.almoxarifado + ". Por Favor Verifique!";
}
std::string d14(const std::string& k) {
  return "Etiqueta (" + k +
         ") não permitida! A Mesma foi expedida porém o Faturamento Saída ainda não foi "
         "realizado. Por Favor Verifique!";
}

// The address of a live box of the pallet, refused with D4 when there is
// one; nothing when there is none.
std::optional<std::string> endereco_do_pallet(db::Connection& db, std::int64_t pallet,
                                              const std::string& numero_caixa) {
  // The first column of the first row is taken as the address text. An empty box number is used
  // when the caller asks about the whole pallet.
  const db::ResultSet rs = db.query(
      estoque::tEnderecoCaixaPallet.sql,
      {{"ID_PALLET", db::Value(pallet)}, {"NUMERO_CAIXA", estoque::text_or_null(numero_caixa)}});
  if (rs.rows.empty()) return std::nullopt;
  return db::text_or_empty(rs.rows[0][0]);
}

// Finds the inventory's address rows holding this pallet. contar_pallet passes address 0, while
// the other callers pass the context's address.
db::ResultSet enderecos_do_inventario(db::Connection& db, const Contexto& ctx,
                                      std::int64_t endereco, std::int64_t pallet) {
  return db.query(estoque::tInventarioEndereco.sql,
                  {{"ID_INVENTARIO", db::Value(ctx.id_inventario)},
                   {"ID_ENDERECO_ALMOXARIFADO", db::Value(endereco)},
                   {"ID_PALLET", db::Value(pallet)}});
}

// Finds the pallet count rows already written for this inventory address and count number.
db::ResultSet contagem_pallet(db::Connection& db, std::int64_t pallet, const db::Value& endereco,
                              std::int64_t contagem) {
  return db.query(estoque::tInventarioContagemPallet.sql,
                  {{"ID_PALLET", db::Value(pallet)},
                   {"ID_INVENTARIO_ENDERECO", endereco},
                   {"NUMERO_CONTAGEM", db::Value(contagem)}});
}

// Takes the next sequence value as the new row's id. It then builds a one-row table from the
// query's field list, marks the row as inserted and applies it through apply_cached_updates. The
// values are placed by position, so their order here must match the order of
// tInventarioContagemPallet's fields.
db::Value inserir_contagem_pallet(db::Connection& db, std::int64_t pallet,
                                  const db::Value& endereco, std::int64_t contagem,
                                  const db::Value& volume, const db::Value& peso,
                                  const db::Value& producao, const db::Value& validade) {
  const db::Value id =
      db.query("SELECT ZENDA_PCP.SQ_INVENTARIO_CONTAGEM_PALLET.NEXTVAL FROM DUAL").rows.at(0).at(0);
  frame::Table t;
  t.name = estoque::tInventarioContagemPallet.name;
  for (const auto& f : estoque::tInventarioContagemPallet.fields)
    t.fields.push_back({.name = f.name, .type = f.type});
  t.rows.push_back(
      {frame::RowState::Inserted,
       {id, endereco, db::Value(contagem), db::Value(pallet), volume, peso, producao, validade},
       {}});
  // Index 0 marks the single row as the only change to apply.
  t.changes.push_back(0);
  frame::apply_cached_updates(db, estoque::tInventarioContagemPallet, t);
  return id;
}

// The state checks of a box on a pallet that is not counted as shipped
// stock ("R"); type "I" takes cancelled boxes back.
void estado_fora_de_r(const Contexto& ctx, const Caixa& b, const std::string& k) {
  // A box tied to an order item or already shipped is refused. A cancelled box is refused unless
  // the type is "I", which takes it back later.
  if (!b.id_item_pedido_lote.is_null() || b.expedido != 0)
    throw frame::Error(estoque::mensagem_c10(k));
  if (b.cancelado != 0 && ctx.tipo_operacao != "I") throw frame::Error(estoque::mensagem_c11(k));
}

}  // namespace

namespace estoque {

// An empty label returns at once. This path checks only that the inventory was found, with no
// situation check.
void contar_pallet(ContagemInventario& c, const LeituraTerminal& r) {
  if (r.codbar.empty()) return;
  db::Connection& db = c.db();
  const Contexto ctx = c.contexto(r.id_inventario);
  if (!ctx.encontrado) throw frame::Error(kMensagemD1);
  const std::int64_t pallet = r.id_pallet;
  const db::ResultSet enderecos = enderecos_do_inventario(db, ctx, 0, pallet);
  // When the pallet is at none of the inventory's addresses, it is refused with D4 if a live box
  // of it is addressed elsewhere, and with D5 otherwise.
  if (enderecos.rows.empty()) {
    if (auto onde = endereco_do_pallet(db, pallet, "")) throw frame::Error(d4(*onde));
    throw frame::Error(d5(pallet));
  }
  const db::Value endereco = inv_primeira(enderecos, "ID_INVENTARIO_ENDERECO");
  // A pallet can be counted only once per count at its inventory address.
  if (!contagem_pallet(db, pallet, endereco, ctx.contagem_liberada).rows.empty())
    throw frame::Error("Pallet " + std::to_string(pallet) + " já informado para o inventário " +
                       numero_texto(r.id_inventario) + " endereço " +
                       db::text_or_empty(inv_primeira(enderecos, "CODIGO_ENDERECO")) + " - " +
                       db::text_or_empty(inv_primeira(enderecos, "DESCRICAO")) +
                       ". Por Favor Verifique!");
  // A null box number makes the query return every box of the pallet.
  const std::vector<Caixa> caixas =
      caixas_de(db.query(tLocalizaCaixaEnderecoPallet.sql,
                         {{"ID_PALLET", db::Value(pallet)}, {"NUMERO_CAIXA", db::Value()}}));
  if (caixas.empty()) throw frame::Error(d5(pallet));
  // Only type "P" stores the production and validity dates. The read's QUANTIDADE is stored as the
  // volume.
  const bool por_lote = ctx.tipo_operacao == "P";
  // The pallet count row is inserted before any box is checked. This way its id can go into each
  // box's count row and into the occurrence of a refused box.
  const db::Value id_contagem_pallet = inserir_contagem_pallet(
      db, pallet, endereco, ctx.contagem_liberada, r.quantidade, r.peso,
      por_lote ? r.data_producao : db::Value(), por_lote ? r.data_validade : db::Value());
  for (const Caixa& b : caixas) {
    try {
      const std::string& k = b.numero_caixa;
      c.verificar_liberacao(b);
      c.travar_lote(b);
      // The duplicate message names the pallet rather than the box.
      if (auto lida = c.leitura_anterior(b.numero_caixa, ctx.contagem_liberada))
        throw frame::Error("Etiqueta ( P" + std::to_string(pallet) + " )" + *lida);
      if (ctx.tipo_operacao != "R") estado_fora_de_r(ctx, b, k);
      if (b.codigo_almoxarifado != ctx.codigo_almoxarifado) throw frame::Error(d13(ctx));
      if (!b.data_producao.is_null() &&
          dia_juliano(ctx.data_base_estoque) < dia_juliano(b.data_producao))
        throw frame::Error(mensagem_c13(c, ctx, b));
      if (ctx.tipo_operacao == "R") {
        if (b.expedido == 1 && b.liberado_saida == 0) throw frame::Error(d14(k));
        if (b.id_item_pedido_lote.is_null() && b.expedido == 0 && b.cancelado == 0)
          throw frame::Error(mensagem_c15(k));
      }
      // No address check runs per box, because the address comes from the inventory address rows
      // found above. Only the product line is ensured.
      if (ctx.realizar_contagem_endereco == 1) c.garantir_linha_produto(ctx, b.sequencial_produto);
      const db::Value linha = c.linha_produto_obrigatoria(ctx, b);
      if (ctx.tipo_operacao == "I") c.descancelar(b);
      c.inserir_contagem(
          {.id_inventario_produto = linha,
           .id_lote_entrada = b.id_lote_entrada,
           .maquina = r.nome_terminal,
           .id_endereco_almoxarifado = inv_primeira(enderecos, "ID_ENDERECO_ALMOXARIFADO"),
           .id_pallet = db::Value(pallet),
           .id_contagem_pallet = id_contagem_pallet,
           .numero_contagem = ctx.contagem_liberada});
    } catch (const frame::Error& e) {
      // A refusal of the box leaves its occurrence; a failed write does not.
      if (e.kind() != frame::ErrorKind::Database)
        c.preparar_ocorrencia(ctx, b,
                              {.mensagem = e.message(),
                               .numero_caixa = r.codbar,
                               .maquina = r.nome_terminal,
                               .numero_contagem = ctx.contagem_liberada,
                               .id_contagem_pallet = id_contagem_pallet.as_integer()});
      throw;
    }
  }
}

// The context is read before the empty-label check, so an unknown inventory is looked up even for
// an empty label.
void ler_caixa_pallet(ContagemInventario& c, const LeituraTerminal& r) {
  db::Connection& db = c.db();
  const Contexto ctx = c.contexto(r.id_inventario);
  const std::int64_t pallet = r.id_pallet;
  if (r.codbar.empty()) return;
  c.verificar_situacao(ctx);
  const std::string k = c.numero_caixa(r.codbar, ctx);
  // Only the context's counting address is searched. When the pallet is not there, D4 shows the
  // address of this box on the pallet, or an empty description if none is found.
  const db::ResultSet enderecos =
      enderecos_do_inventario(db, ctx, ctx.id_endereco_almoxarifado, pallet);
  if (enderecos.rows.empty())
    throw frame::Error(d4(endereco_do_pallet(db, pallet, k).value_or("")));
  const std::vector<Caixa> caixas =
      caixas_de(db.query(tLocalizaCaixaEnderecoPallet.sql,
                         {{"ID_PALLET", db::Value(pallet)}, {"NUMERO_CAIXA", text_or_null(k)}}));
  if (caixas.empty())
    throw frame::Error("Etiqueta (" + k + ") não encontrada na Produção para o Pallet " +
                       std::to_string(pallet) + ". Por Favor Verifique!");
  // Only the first box matching both the pallet and the box number is counted.
  const Caixa& b = caixas.front();
  c.verificar_liberacao(b);
  // A box counts once per count, whichever way it is read.
  c.travar_lote(b);
  if (auto lida = c.leitura_anterior(b.numero_caixa, ctx.contagem_liberada))
    throw frame::Error("Etiqueta (" + k + ")" + *lida);
  // Outside "R" only the box state is checked. The warehouse and production-date checks run only
  // for type "R" here.
  if (ctx.tipo_operacao != "R") {
    estado_fora_de_r(ctx, b, k);
  } else {
    if (b.codigo_almoxarifado != ctx.codigo_almoxarifado) throw frame::Error(d13(ctx));
    if (!b.data_producao.is_null() &&
        dia_juliano(ctx.data_base_estoque) < dia_juliano(b.data_producao))
      throw frame::Error(mensagem_c13(c, ctx, b));
    if (b.expedido == 1 && b.liberado_saida == 0) throw frame::Error(d14(k));
    if (b.id_item_pedido_lote.is_null() && b.expedido == 0 && b.cancelado == 0)
      throw frame::Error(mensagem_c15(k));
  }
  const db::Value endereco = inv_primeira(enderecos, "ID_INVENTARIO_ENDERECO");
  // The first box read at an address opens the pallet count with volume and weight 0 and no dates.
  // Later reads in the same count reuse that row's id.
  const db::ResultSet existente = contagem_pallet(db, pallet, endereco, ctx.contagem_liberada);
  const db::Value id_contagem_pallet =
      existente.rows.empty()
          ? inserir_contagem_pallet(db, pallet, endereco, ctx.contagem_liberada, db::Value(0),
                                    db::Value(0), db::Value(), db::Value())
          : inv_primeira(existente, "ID_INVENTARIO_CONTAGEM_PALLET");
  const db::Value linha = c.linha_produto_obrigatoria(ctx, b);
  if (ctx.tipo_operacao == "I") c.descancelar(b);
  c.inserir_contagem(
      {.id_inventario_produto = linha,
       .id_lote_entrada = b.id_lote_entrada,
       .maquina = r.nome_terminal,
       .id_endereco_almoxarifado = inv_primeira(enderecos, "ID_ENDERECO_ALMOXARIFADO"),
       .id_pallet = db::Value(pallet),
       .id_contagem_pallet = id_contagem_pallet,
       .numero_contagem = ctx.contagem_liberada});
}

}  // namespace estoque

// The inventory id arrives as a double and is truncated to an integer.
frame::ResultList TEstoque::getBuscaProdutoPallet(double id_inventario, double processo_contagem,
                                                  const std::string& codbar) {
  db::Connection& db = connection_.get();
  ContagemInventario c(db, context_.settings.regional);
  const Contexto ctx = c.contexto(db::Value(static_cast<std::int64_t>(id_inventario)));
  // The state is checked before the release, so that only a started
  // inventory gets one; the release stands on its own.
  c.verificar_situacao(ctx);
  // The release runs in its own transaction and is committed before the label is validated. A
  // label refused below therefore leaves the released count in place.
  db.start_transaction();
  try {
    c.liberar_contagem(ctx);
    db.commit();
  } catch (...) {
    db.rollback_all();
    throw;
  }
  if (codbar.empty() || std::toupper(static_cast<unsigned char>(codbar[0])) != 'P')
    throw frame::Error(
        "A Etiqueta informada deve ser uma etiqueta de pallet. Por Favor Verifique!");
  // The digits after the letter give the pallet number, and 0 is refused. For example, "P" or "P0"
  // is rejected and "P57" gives 57.
  const std::int64_t pallet = estoque::integer_or_zero(codbar.substr(1));
  if (pallet == 0)
    throw frame::Error(
        "A Etiqueta informada deve ser uma etiqueta de pallet Válida. Por Favor Verifique!");
  // With address counting, verificar_endereco checks the pallet without a box. Otherwise the
  // pallet must be at the context's address, or it is refused with D4 or D5 as in contar_pallet.
  if (ctx.realizar_contagem_endereco != 0) {
    c.verificar_endereco(ctx, pallet, nullptr);
  } else if (enderecos_do_inventario(db, ctx, ctx.id_endereco_almoxarifado, pallet).rows.empty()) {
    if (auto onde = endereco_do_pallet(db, pallet, "")) throw frame::Error(d4(*onde));
    throw frame::Error(d5(pallet));
  }
  // Type "P" needs a pallet of a single lot. The first group's movement form must be "L", and any
  // second group is refused. For example, two live box numbers on the pallet form two groups and
  // are refused. A pallet with no live lots passes.
  if (ctx.tipo_operacao == "P") {
    const db::ResultSet grupos = db.query(tLoteUnicoPallet.sql, {{"ID_PALLET", db::Value(pallet)}});
    if (!grupos.rows.empty()) {
      if (db::text_or_empty(grupos.rows[0][0]) != "L")
        throw frame::Error(
            "Produto do Pallet lido não é \"Agrupado por Lote\". Por Favor Verifique!");
      if (grupos.rows.size() > 1)
        throw frame::Error(
            "Existe mais de uma Etiqueta Testeira endereçada neste Pallet!. Por Favor "
            "Verifique!");
    }
  }
  frame::Query& q = query(tBuscaProdutoPallet);
  q.set_param("ID_PALLET", db::Value(pallet));
  q.open();
  const std::int64_t liberada = ctx.contagem_liberada;
  if (!q.empty()) {
    // processo_contagem 1 checks the released count at the context's address, or at every address
    // when that code is empty. Any other value checks the previous count at every address, since
    // "0" matches all addresses. For example, with released count 3 and processo 2, a pallet with
    // no rows in count 2 is refused.
    const bool na_liberada = static_cast<std::int64_t>(processo_contagem) == 1;
    const db::ResultSet contadas = db.query(
        tContagemPalletInventario.sql,
        {{"ID_INVENTARIO", db::Value(ctx.id_inventario)},
         {"ID_PALLET", db::Value(pallet)},
         {"NUMERO_CONTAGEM", db::Value(na_liberada ? liberada : liberada - 1)},
         {"CODIGO_ENDERECO",
          db::Value(na_liberada && !ctx.codigo_endereco.empty() ? ctx.codigo_endereco : "0")}});
    if (!na_liberada && contadas.rows.empty() && liberada > 1)
      throw frame::Error("Pallet " + codbar + " não foi realizado a Contagem Nº " +
                         std::to_string(liberada - 1) + ". Por Favor Verifique!");
    // In the released count, a pallet already counted is refused only from the second count on.
    if (na_liberada && !contadas.rows.empty() && liberada > 1)
      throw frame::Error(
          "Pallet " + std::to_string(pallet) + " já informado para o inventário " +
          std::to_string(ctx.id_inventario) + " contagem Nº " + std::to_string(liberada) +
          " endereço " + db::text_or_empty(inv_primeira(contadas, "CODIGO_ENDERECO")) + " - " +
          db::text_or_empty(inv_primeira(contadas, "DESCRICAO")) + ". Por Favor Verifique!");
  } else if (liberada > 1) {
    // An unknown pallet is refused only after the first count. In the first count the empty result
    // is returned as it is.
    throw frame::Error("Pallet " + codbar + " não localizado!");
  }
  return frame::ResultList::of(q);
}

}  // namespace services
