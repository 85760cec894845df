// The ordinary count read: a box label or a pallet label scanned during an
// inventory count, checked against the inventory, the count in progress and
// the box's stock history, and written as one count row per box.
#include <cctype>

#include "frame/error.h"
#include "services/stock/estoque_inventario.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque_queries.h"

namespace services::estoque {

// Each field is looked up by column name in the row. ID_INVENTARIO stays null when its cell is
// null, but ID_PALLET is always converted with inteiro_da_celula.
LeituraTerminal leitura_da_linha(const frame::Table& t, const frame::Row& row) {
  LeituraTerminal r;
  r.processo = db::text_or_empty(field_value(t, row, "PROCESSO"));
  // A number, or a text the terminal filled: one that is no number gets the
  // conversion message.
  const db::Value inventario = field_value(t, row, "ID_INVENTARIO");
  if (!inventario.is_null()) r.id_inventario = db::Value(inteiro_da_celula(inventario));
  r.codbar = db::text_or_empty(field_value(t, row, "CODBAR"));
  r.nome_terminal = db::text_or_empty(field_value(t, row, "NOME_TERMINAL"));
  r.id_pallet = inteiro_da_celula(field_value(t, row, "ID_PALLET"));
  r.quantidade = field_value(t, row, "QUANTIDADE");
  r.peso = field_value(t, row, "PESO");
  r.data_producao = field_value(t, row, "DATA_PRODUCAO");
  r.data_validade = field_value(t, row, "DATA_VALIDADE");
  return r;
}

namespace {

// A label counts as a pallet label when its first character is 'P' or 'p', so "P57" and "p57" are
// pallet labels and an empty label never is.
bool rotulo_de_pallet(const std::string& codbar) {
  return !codbar.empty() && std::toupper(static_cast<unsigned char>(codbar[0])) == 'P';
}

// The checks of one located box, in the order the inventory office relies on.
void contar_caixa(ContagemInventario& c, const Contexto& ctx, const LeituraTerminal& r,
                  const Caixa& b, std::int64_t pallet, std::string k) {
  // The release check and the lot lock run before the duplicate-read check, and the duplicate
  // check runs before any state check.
  c.verificar_liberacao(b);
  c.travar_lote(b);
  // The duplicate message names the pallet ("P57") for a pallet read and the box number otherwise.
  if (auto lida = c.leitura_anterior(b.numero_caixa, ctx.contagem_liberada))
    throw frame::Error("Etiqueta (" + (pallet != 0 ? "P" + std::to_string(pallet) : k) + ")" +
                       *lida);
  // For a pallet read k arrives empty, so from here on each message names the box itself. For
  // example, pallet 57 with box "000123" gives "(P57)" above and "(000123)" below.
  if (pallet != 0) k = b.numero_caixa;
  if (ctx.tipo_operacao != "R") {
    // Outside type "R", a box tied to an order item or already shipped is no longer stock and is
    // refused.
    if (!b.id_item_pedido_lote.is_null() || b.expedido != 0) throw frame::Error(mensagem_c10(k));
    // Type "I" takes cancelled boxes back into stock below.
    if (b.cancelado != 0 && ctx.tipo_operacao != "I") throw frame::Error(mensagem_c11(k));
  }
  if (b.codigo_almoxarifado != ctx.codigo_almoxarifado)
    throw frame::Error(
        "Operação não permitida! Esta caixa não pertence ao almoxarifado da contagem " +
        ctx.almoxarifado + ". Verifique!");
  // A box produced after the stock base date is refused. Both dates are compared as Julian day
  // numbers, so the time of day does not matter.
  if (!b.data_producao.is_null() &&
      dia_juliano(ctx.data_base_estoque) < dia_juliano(b.data_producao))
    throw frame::Error(mensagem_c13(c, ctx, b));
  // Type "R" counts shipped stock. A shipped box without its exit release is refused, and so is a
  // box that is neither ordered, shipped nor cancelled.
  if (ctx.tipo_operacao == "R") {
    if (b.expedido == 1 && b.liberado_saida == 0)
      throw frame::Error("Etiqueta (" + k +
                         ") não permitida! A Mesma foi expedida porém o Faturamento Saída ainda "
                         "não foi realizado!Verifique!");
    if (b.id_item_pedido_lote.is_null() && b.expedido == 0 && b.cancelado == 0)
      throw frame::Error(mensagem_c15(k));
  }
  // With address counting, the address is checked against the pallet id from the read, and the
  // product's line is created if it is missing. This must happen before linha_produto_obrigatoria
  // below asks for that line.
  if (ctx.realizar_contagem_endereco == 1) {
    c.verificar_endereco(ctx, r.id_pallet, &b);
    c.garantir_linha_produto(ctx, b.sequencial_produto);
  }
  const db::Value linha = c.linha_produto_obrigatoria(ctx, b);
  // The cancellation is undone only after every check above has passed.
  if (ctx.tipo_operacao == "I") c.descancelar(b);
  // The count address is chosen as follows. Without address counting it is the context's address.
  // With address counting it is the context's address if it is 1 or more, else the box's address
  // if it is positive, else null. For example, context address 0 and box address 88 give 88.
  db::Value endereco;
  if (ctx.realizar_contagem_endereco != 1)
    endereco = db::Value(ctx.id_endereco_almoxarifado);
  else if (ctx.id_endereco_almoxarifado >= 1)
    endereco = db::Value(ctx.id_endereco_almoxarifado);
  else if (db::number_or_zero(b.id_endereco_almoxarifado) > 0)
    endereco = b.id_endereco_almoxarifado;
  // A box read stores no pallet, and this path never fills id_contagem_pallet.
  c.inserir_contagem({.id_inventario_produto = linha,
                      .id_lote_entrada = b.id_lote_entrada,
                      .maquina = r.nome_terminal,
                      .id_endereco_almoxarifado = endereco,
                      .id_pallet = pallet != 0 ? db::Value(pallet) : db::Value(),
                      .id_contagem_pallet = db::Value(),
                      .numero_contagem = ctx.contagem_liberada});
}

}  // namespace

void ler_contagem(ContagemInventario& c, const LeituraTerminal& r) {
  const std::string& codbar = r.codbar;
  // An empty label returns before the context is read, with no effect.
  if (codbar.empty()) return;
  const Contexto ctx = c.contexto(r.id_inventario);
  c.verificar_situacao(ctx);
  const bool de_pallet = rotulo_de_pallet(codbar);
  // The first count of an operation that counts pallets is done by pallets only.
  if (ctx.realizar_contagem_pallet == 1 && ctx.contagem_liberada == 1 && !de_pallet)
    throw frame::Error(
        "A Etiqueta informada deve ser uma etiqueta de pallet. Por Favor Verifique!");
  std::string k;
  std::int64_t pallet = 0;
  if (!de_pallet) {
    // A box label is turned into its box number. For a pallet label k stays empty, and pallet
    // stays 0 for a box label.
    k = c.numero_caixa(codbar, ctx);
  } else {
    if (!ctx.permite_leitura_pallet)
      throw frame::Error(
          "Etiqueta Inválida! Não é possível ler etiqueta de pallet no processo de inventário. ");
    // Pallet labels are accepted only when the context allows them and only while the released
    // count is 1 or lower.
    if (ctx.contagem_liberada > 1)
      throw frame::Error("Etiqueta Inválida! para a contagem Nº " +
                         std::to_string(ctx.contagem_liberada) +
                         " Não é possível ler etiqueta de pallet no processo de inventário. Por "
                         "Favor Verifique!");
    pallet = integer_of(codbar.substr(1));
  }
  const std::vector<Caixa> caixas = caixas_de(c.db().query(
      tLocalizaCaixa.sql, {{"NUMERO_CAIXA", text_or_null(k)}, {"ID_PALLET", db::Value(pallet)}}));
  // When no box is found, the message is built from k.
  if (caixas.empty()) throw frame::Error(mensagem_c7(k));
  // A box read uses only the first row found, while a pallet read checks and counts every box. The
  // rethrow below ends the loop at the first refused box.
  const std::size_t quantas = de_pallet ? caixas.size() : 1;
  for (std::size_t i = 0; i < quantas; ++i) {
    const Caixa& b = caixas[i];
    try {
      contar_caixa(c, ctx, r, b, pallet, k);
    } catch (const frame::Error& e) {
      // A refusal of the box leaves its occurrence; a failed write does not.
      if (e.kind() != frame::ErrorKind::Database)
        c.preparar_ocorrencia(ctx, b,
                              {.mensagem = e.message(),
                               .numero_caixa = de_pallet ? codbar : k,
                               .maquina = r.nome_terminal,
                               .numero_contagem = 0,
                               .id_contagem_pallet = 0});
      throw;
    }
  }
}

}  // namespace services::estoque
