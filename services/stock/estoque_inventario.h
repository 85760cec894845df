// Inventory counting shared by the ordinary count read, the pallet counts at
// inventory addresses and the pre-read of a pallet: the inventory context,
// the count release, the box number of a scanned code, the checks every
// counted box goes through, the product line, the count row and the
// occurrence a refused read leaves for the inventory office. Written over
// db::Connection so that it runs inside the call's transaction on any driver.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "db/connection.h"
#include "frame/query.h"
#include "frame/settings.h"
#include "frame/table.h"
#include "services/stock/estoque_ocorrencia.h"

namespace services::estoque {

// Statements of the inventory counts (estoque_inventario_queries.cpp).
extern const frame::QueryDef& tBuscaInventario;
extern const frame::QueryDef& tParamInventario;
extern const frame::QueryDef& tInventario;
extern const frame::QueryDef& tInventarioCodBar;
extern const frame::QueryDef& tInventarioContagem;
extern const frame::QueryDef& tInventarioContagemPallet;
extern const frame::QueryDef& tValidaProdutoInventario;
extern const frame::QueryDef& tVerificaCaixaLida;
extern const frame::QueryDef& tVerificaLiberacao;
extern const frame::QueryDef& tVerificaEnderecoInventario;
extern const frame::QueryDef& tInventarioEndereco;
extern const frame::QueryDef& tEnderecoCaixaPallet;
extern const frame::QueryDef& tLocalizaCaixaEnderecoPallet;

// The inventory a read names, with its operation and the company settings
// that decide which labels it accepts.
struct Contexto {
  bool encontrado = false;
  std::int64_t id_inventario = 0;
  std::int64_t situacao = 0;
  std::string tipo_operacao;
  std::int64_t codigo_empresa = 0;
  std::int64_t codigo_almoxarifado = 0;
  std::string almoxarifado;  // "code - name", as the messages show it
  std::int64_t realizar_contagem_pallet = 0;
  std::int64_t realizar_contagem_endereco = 0;
  std::int64_t id_endereco_almoxarifado = 0;  // the operation's address, 0 when none
  std::string codigo_endereco;                // its code (busca)
  db::Value data_base_estoque;
  std::int64_t contagem_liberada = 1;
  bool permite_leitura_pallet = false;
};

// A located stock lot, from the box locator or the pallet's lot list.
struct Caixa {
  db::Value id_lote_entrada;
  std::string numero_caixa;
  std::int64_t sequencial_produto = 0;
  std::string codigo_produto;
  std::string descricao_produto;
  std::int64_t cancelado = 0;
  std::int64_t expedido = 0;  // shipped or loaded on an order
  db::Value id_item_pedido_lote;
  std::int64_t codigo_almoxarifado = 0;
  db::Value liberado;
  std::int64_t liberado_saida = 0;
  db::Value id_endereco_almoxarifado;
  std::string descricao_endereco;
  db::Value data_producao;
};

// The rows of a located set as boxes.
std::vector<Caixa> caixas_de(const db::ResultSet& rows);

// The count row a box gets.
struct NovaContagem {
  db::Value id_inventario_produto;
  db::Value id_lote_entrada;
  std::string maquina;
  db::Value id_endereco_almoxarifado;
  db::Value id_pallet;
  db::Value id_contagem_pallet;
  std::int64_t numero_contagem = 1;
};

class ContagemInventario {
 public:
  ContagemInventario(db::Connection& db, const frame::RegionalSettings& regional)
      : db_(db), regional_(regional) {}

  db::Connection& db() { return db_; }

  // The inventory context, then the company's inventory settings.
  Contexto contexto(const db::Value& id_inventario);
  // Unknown inventory, not started or finished: refused before anything else.
  void verificar_situacao(const Contexto& c);
  // Count 1 released on the first read of a started inventory, inside the
  // caller's transaction.
  void liberar_contagem(const Contexto& c);
  // The box number of a scanned code as the layout for its length says,
  // with the plant code when the company prints it.
  std::string numero_caixa(const std::string& codbar, const Contexto& c);
  // A lot not released to stock is refused, naming its production order or
  // invoice.
  void verificar_liberacao(const Caixa& b);
  // Holds the lot until the call ends, so that two terminals reading one box
  // in one count are ordered before the already-read check.
  void travar_lote(const Caixa& b);
  // The first count row of box `numero_caixa` in count `contagem` (any count
  // when 0) of an open inventory: its message tail, or nothing.
  std::optional<std::string> leitura_anterior(const std::string& numero_caixa,
                                              std::int64_t contagem);
  // The lot or the pallet must lie at an address of the inventory.
  void verificar_endereco(const Contexto& c, std::int64_t id_pallet, const Caixa* b);
  // The product line of a product in the inventory; null when none.
  db::Value linha_produto(const Contexto& c, std::int64_t sequencial_produto);
  // Creates the product line when missing (counting by address).
  void garantir_linha_produto(const Contexto& c, std::int64_t sequencial_produto);
  // The line required for counting (C16 when missing).
  db::Value linha_produto_obrigatoria(const Contexto& c, const Caixa& b);
  // Type "I" takes a counted box back into stock.
  void descancelar(const Caixa& b);
  void inserir_contagem(const NovaContagem& n);

  // The occurrence a refusal leaves: only for a product whose line belonged
  // to the inventory before this call (a line created by the call goes with
  // its rollback).
  void preparar_ocorrencia(const Contexto& c, const Caixa& b, Ocorrencia o);
  std::optional<Ocorrencia> ocorrencia;

  // Dates in messages as the field's text.
  std::string data_texto(const db::Value& v) const;

 private:
  db::Connection& db_;
  const frame::RegionalSettings& regional_;
  std::set<std::int64_t> linhas_criadas_;
};

// One count read as a terminal sends it (a row of "tInventarioCodBar").
struct LeituraTerminal {
  std::string processo;
  db::Value id_inventario;
  std::string codbar;
  std::string nome_terminal;
  std::int64_t id_pallet = 0;
  db::Value quantidade;
  db::Value peso;
  db::Value data_producao;
  db::Value data_validade;
};
LeituraTerminal leitura_da_linha(const frame::Table& t, const frame::Row& row);

// The three count reads (estoque_inventario_leitura.cpp,
// estoque_inventario_pallet.cpp), inside the call's transaction.
void ler_contagem(ContagemInventario& c, const LeituraTerminal& r);
void contar_pallet(ContagemInventario& c, const LeituraTerminal& r);
void ler_caixa_pallet(ContagemInventario& c, const LeituraTerminal& r);

// Messages of the counts shared by both ways of counting.
std::string mensagem_c7(const std::string& k);
std::string mensagem_c10(const std::string& k);
std::string mensagem_c11(const std::string& k);
std::string mensagem_c13(const ContagemInventario& c, const Contexto& ctx, const Caixa& b);
std::string mensagem_c15(const std::string& k);
extern const char* const kMensagemD1;

// Whole numbers in messages, as the terminals' general format shows them.
std::string numero_texto(const db::Value& v);
// A number or a numeric text of a change-set cell; 0 when empty. A text that
// is no number fails with the conversion message.
std::int64_t inteiro_da_celula(const db::Value& v);
// Dates compared in full (day and time).
double dia_juliano(const db::Value& v);

}  // namespace services::estoque
