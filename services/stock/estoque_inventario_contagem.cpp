// The pieces every inventory count is made of (estoque_inventario.h).
#include <cmath>

#include "frame/change_applier.h"
#include "frame/error.h"
#include "frame/regional.h"
#include "services/stock/estoque_inventario.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque_queries.h"

namespace services::estoque {

namespace {

// Reads a named column from one row, or null when the result has no such column. Optional columns
// therefore read as null, 0 or empty instead of failing. A row index out of range still throws
// through at.
db::Value coluna(const db::ResultSet& rs, std::size_t row, std::string_view name) {
  const int i = rs.column_index(name);
  if (i < 0) return db::Value();
  return rs.rows.at(row).at(static_cast<std::size_t>(i));
}

// Null becomes 0. Any other value is rounded to the nearest whole number, with halves rounded away
// from zero, so 2.5 gives 3 and 2.4 gives 2.
std::int64_t inteiro(const db::Value& v) {
  return v.is_null() ? 0 : static_cast<std::int64_t>(std::llround(v.as_double()));
}

// The insert takes its id from the sequence and stamps the trimmed database user and SYSDATE.
// registrar_ocorrencia always binds MENSAGEM_ALERTA to 0.
const char* const kInserirOcorrencia =
    "INSERT INTO zenda_pcp.inventario_ocorrencias (id_inventario_ocorrencias,\n"
    "       id_inventario_produto, numero_caixa, usuario_leitura, data_hora_leitura,\n"
    "       maquina_leitura, ocorrencia, mensagem_alerta, id_inventario_contagem_pallet,\n"
    "       numero_contagem)\n"
    "VALUES (zenda_pcp.sq_inventario_ocorrencias.NEXTVAL, :ID_INVENTARIO_PRODUTO,\n"
    "        :NUMERO_CAIXA, trim(user), SYSDATE, :MAQUINA_LEITURA, :OCORRENCIA,\n"
    "        :MENSAGEM_ALERTA, :ID_INVENTARIO_CONTAGEM_PALLET, :NUMERO_CONTAGEM)";

}  // namespace

const char* const kMensagemD1 = "Informe um Inventário para iniciar a contagem!";

std::string numero_texto(const db::Value& v) {
  return id_text(v);
}

// Null or empty text gives 0. Other text goes through integer_of. Numbers are rounded by inteiro,
// so 12.6 gives 13.
std::int64_t inteiro_da_celula(const db::Value& v) {
  if (v.is_null()) return 0;
  if (v.is_text()) return v.text().empty() ? 0 : integer_of(v.text());
  return inteiro(v);
}

// A datetime gives its julian_day, which keeps the time of day, so two reads on one day at
// different hours compare as different. Null gives 0, and other values are read as numbers.
double dia_juliano(const db::Value& v) {
  if (v.is_datetime()) return v.datetime().julian_day;
  return v.is_null() ? 0 : v.as_double();
}

// Null gives an empty string. Datetimes, and numbers wrapped as a db::DateTime, are formatted with
// the regional settings. Anything else is shown as its text.
std::string ContagemInventario::data_texto(const db::Value& v) const {
  if (v.is_null()) return {};
  if (v.is_datetime()) return frame::format_datetime(v.datetime(), regional_);
  if (v.is_number()) return frame::format_datetime(db::DateTime{v.as_double()}, regional_);
  return v.as_text();
}

// Builds one Caixa per row, in row order. A column the result lacks leaves its field null, 0 or
// empty.
std::vector<Caixa> caixas_de(const db::ResultSet& rs) {
  std::vector<Caixa> out;
  for (std::size_t r = 0; r < rs.rows.size(); ++r) {
    Caixa b;
    b.id_lote_entrada = coluna(rs, r, "ID_LOTE_ENTRADA");
    b.numero_caixa = db::text_or_empty(coluna(rs, r, "NUMERO_CAIXA"));
    b.sequencial_produto = inteiro(coluna(rs, r, "SEQUENCIAL_PRODUTO"));
    b.codigo_produto = db::text_or_empty(coluna(rs, r, "CODIGO_PRODUTO"));
    b.descricao_produto = db::text_or_empty(coluna(rs, r, "DESCRICAO_PRODUTO"));
    b.cancelado = inteiro(coluna(rs, r, "CANCELADO"));
    b.expedido = inteiro(coluna(rs, r, "EXPEDIDO"));
    b.id_item_pedido_lote = coluna(rs, r, "ID_ITEM_PEDIDO_LOTE");
    b.codigo_almoxarifado = inteiro(coluna(rs, r, "CODIGO_ALMOXARIFADO"));
    b.liberado = coluna(rs, r, "LIBERADO");
    b.liberado_saida = inteiro(coluna(rs, r, "LIBERADO_SAIDA"));
    b.id_endereco_almoxarifado = coluna(rs, r, "ID_ENDERECO_ALMOXARIFADO");
    // The address description comes from the column DESCRICAO_ALMOXARIFADO.
    b.descricao_endereco = db::text_or_empty(coluna(rs, r, "DESCRICAO_ALMOXARIFADO"));
    b.data_producao = coluna(rs, r, "DATA_PRODUCAO");
    out.push_back(std::move(b));
  }
  return out;
}

// An unknown inventory returns encontrado false with every default, and verificar_situacao turns
// that into D1. A found inventory replaces the default contagem_liberada of 1 with
// NUMERO_CONTAGEM_LIBERADA, and a null there reads as 0.
Contexto ContagemInventario::contexto(const db::Value& id_inventario) {
  Contexto c;
  const db::ResultSet rs = db_.query(tBuscaInventario.sql, {{"ID_INVENTARIO", id_inventario}});
  if (rs.rows.empty()) return c;
  c.encontrado = true;
  c.id_inventario = inteiro(coluna(rs, 0, "ID_INVENTARIO"));
  c.situacao = inteiro(coluna(rs, 0, "SITUACAO"));
  c.tipo_operacao = db::text_or_empty(coluna(rs, 0, "TIPO_OPERACAO"));
  c.codigo_empresa = inteiro(coluna(rs, 0, "CODIGO_EMPRESA"));
  c.codigo_almoxarifado = inteiro(coluna(rs, 0, "CODIGO_ALMOXARIFADO"));
  c.almoxarifado = db::text_or_empty(coluna(rs, 0, "ALMOXARIFADO"));
  c.realizar_contagem_pallet = inteiro(coluna(rs, 0, "REALIZAR_CONTAGEM_PALLET"));
  c.realizar_contagem_endereco = inteiro(coluna(rs, 0, "REALIZAR_CONTAGEM_ENDERECO"));
  c.id_endereco_almoxarifado = inteiro(coluna(rs, 0, "ID_ENDERECO_ALMOXARIFADO"));
  c.codigo_endereco = db::text_or_empty(coluna(rs, 0, "CODIGO_ENDERECO"));
  c.data_base_estoque = coluna(rs, 0, "DATA_BASE_ESTOQUE");
  c.contagem_liberada = inteiro(coluna(rs, 0, "NUMERO_CONTAGEM_LIBERADA"));
  // Pallet labels are read when the company allows it, and always by
  // operations that count whole pallets.
  const db::ResultSet p =
      db_.query(tParamInventario.sql, {{"CODIGO_EMPRESA", db::Value(c.codigo_empresa)}});
  // Only a company setting of exactly 1 counts here. When no settings row exists, only
  // realizar_contagem_pallet can allow pallet labels.
  c.permite_leitura_pallet =
      (!p.rows.empty() && inteiro(coluna(p, 0, "PERMITE_LEITURA_PALLET_INVENT")) == 1) ||
      c.realizar_contagem_pallet != 0;
  return c;
}

// Situation 0 means not started and 2 means finished. Situation 1, and any other value, passes.
void ContagemInventario::verificar_situacao(const Contexto& c) {
  if (!c.encontrado) throw frame::Error(kMensagemD1);
  if (c.situacao == 0)
    throw frame::Error(
        "É necessário \"INICIAR\" a contagem deste Inventário!\r"
        "Acesse o cadastro de Inventário e inicie o processo!");
  if (c.situacao == 2)
    throw frame::Error(
        "Inventário \"FINALIZADO\"!\r"
        "Será necessário criar outro inventário pois esse já foi finalizado!");
}

// Runs only for a found inventory in situation 1 whose released count is 1. It adds the count-1
// release row only when none exists. The insert belongs to the caller's transaction, so a refused
// read that rolls back also removes it.
void ContagemInventario::liberar_contagem(const Contexto& c) {
  if (!c.encontrado || c.situacao != 1 || c.contagem_liberada != 1) return;
  const db::ResultSet existe = db_.query(
      "SELECT 1 FROM zenda_pcp.controle_contagem_inventario c\n"
      " WHERE c.id_inventario = :ID_INVENTARIO AND c.numero_contagem_liberada = 1",
      {{"ID_INVENTARIO", db::Value(c.id_inventario)}});
  if (!existe.rows.empty()) return;
  db_.execute(
      "INSERT INTO zenda_pcp.controle_contagem_inventario (id_controle_contagem_inventari,\n"
      "       id_inventario, numero_contagem_liberada, data_liberacao, usuario_liberacao)\n"
      "VALUES (zenda_pcp.sq_controle_contagem_inventari.NEXTVAL, :ID_INVENTARIO, 1, SYSDATE,\n"
      "        trim(user))",
      {{"ID_INVENTARIO", db::Value(c.id_inventario)}});
}

// Looks up the layout items by the code's raw length, before trimming. A length with no layout
// fails. The box-number item gives a start position, counted from 1, and a number of digits. When
// the company prints its code (IMPRIME_EMPRESA 1), the plant item's digit count is added, so the
// slice grows from the same start. Example: box item at position 5 with 8 digits, plant item with
// 2 digits, printing on: the result is characters 5 to 14 of the trimmed code. A slice shorter
// than its digits fails. A standard exception raised inside, such as a missing row from at, is
// rethrown with the same message.
std::string ContagemInventario::numero_caixa(const std::string& codbar, const Contexto& c) {
  const std::string falha = "Problemas ao pegar o n° da etiqueta do Código de barras de " +
                            std::to_string(codbar.size()) + " posições!";
  try {
    const db::Value tamanho(static_cast<std::int64_t>(codbar.size()));
    auto itens = [&](const char* coluna_relacionada) {
      return frame::to_table(
          tParametroCodigoBarras,
          db_.query(tParametroCodigoBarras.sql,
                    {{"CAMPO_CHAVE", tamanho},
                     {"COLUNA_RELACIONADA",
                      coluna_relacionada ? db::Value(coluna_relacionada) : db::Value()}}));
    };
    // The lookup with a null related column must return rows for this length; otherwise the code's
    // layout is unknown.
    if (itens(nullptr).rows.empty()) throw frame::Error(falha);
    // The value comes from the row that primeiro_por_sequencia picks. When the item is missing,
    // the value is 0.
    auto item = [](const frame::Table& t, const char* field) -> std::int64_t {
      if (t.rows.empty()) return 0;
      return inteiro(t.rows[primeiro_por_sequencia(t)]
                         .current[static_cast<std::size_t>(t.field_index(field))]);
    };
    const frame::Table caixa = itens("NUMERO_CAIXA");
    // Without a box-number item there is no box number: the plant code alone
    // would find an unrelated box.
    if (caixa.rows.empty()) return {};
    const std::int64_t posicao = item(caixa, "POSICAO");
    std::int64_t digitos = item(caixa, "QTD_DIGITOS");
    const frame::Table fabrica = itens("CODIGO_FABRICA");
    const db::ResultSet imprime = db_.query(
        "SELECT p.IMPRIME_EMPRESA FROM zenda_pcp.parametro_numero_etiqueta p\n"
        " WHERE p.codigo_empresa = :CODIGO_EMPRESA",
        {{"CODIGO_EMPRESA", db::Value(c.codigo_empresa)}});
    if (!imprime.rows.empty() && inteiro(imprime.rows[0][0]) == 1)
      digitos += item(fabrica, "QTD_DIGITOS");
    // Scanners add blanks and control characters around the code.
    std::size_t inicio = 0, fim = codbar.size();
    while (inicio < fim && static_cast<unsigned char>(codbar[inicio]) < 33) ++inicio;
    while (fim > inicio && static_cast<unsigned char>(codbar[fim - 1]) < 33) --fim;
    const std::string limpo = codbar.substr(inicio, fim - inicio);
    // When the digit count is zero or negative, the label has no box number to take.
    if (digitos <= 0) return {};
    // A position below 1 is read as the first character.
    const std::size_t de = posicao < 1 ? 0 : static_cast<std::size_t>(posicao - 1);
    const std::string k =
        de >= limpo.size() ? std::string() : limpo.substr(de, static_cast<std::size_t>(digitos));
    if (k.size() < static_cast<std::size_t>(digitos)) throw frame::Error(falha);
    return k;
  } catch (const std::exception&) {
    throw frame::Error(falha);
  }
}

// Only a lot whose LIBERADO is present and equal to 0 is checked, and it passes when
// tVerificaLiberacao finds no row. The message names what holds the lot: an OP only, an NF only,
// or both. With both, the text reads "... A OP 12 não foi finalizada ou a NF 34 não está fechada!
// ".
void ContagemInventario::verificar_liberacao(const Caixa& b) {
  if (b.liberado.is_null() || inteiro(b.liberado) != 0) return;
  const db::ResultSet rs =
      db_.query(tVerificaLiberacao.sql, {{"ID_LOTE_ENTRADA", b.id_lote_entrada}});
  if (rs.rows.empty()) return;
  std::string m = "Operação não permitida! Etiqueta não liberada para o estoque!";
  const db::Value op = coluna(rs, 0, "ID_TABELA_PCP");
  const db::Value nota = coluna(rs, 0, "NOTA_ENTRADA");
  if (!op.is_null()) m += " A OP " + numero_texto(op) + " não foi finalizada";
  if (!nota.is_null())
    m += op.is_null() ? " A NF " + numero_texto(nota) + " não está fechada!"
                      : " ou a NF " + numero_texto(nota) + " não está fechada! ";
  throw frame::Error(m);
}

// FOR UPDATE holds the lot row until the call's transaction ends, and the result is discarded. A
// second terminal reading the same lot waits at this point. It then sees the first terminal's
// count row in leitura_anterior.
void ContagemInventario::travar_lote(const Caixa& b) {
  db_.query(
      "SELECT l.ID_LOTE_ENTRADA FROM zenda_pcp.lote_entrada l\n"
      " WHERE l.id_lote_entrada = :ID_LOTE_ENTRADA FOR UPDATE",
      {{"ID_LOTE_ENTRADA", b.id_lote_entrada}});
}

// A count of 0 matches a read in any count. The returned tail begins with a space, so the caller
// can put it right after the box number.
std::optional<std::string> ContagemInventario::leitura_anterior(const std::string& numero_caixa,
                                                                std::int64_t contagem) {
  const db::ResultSet rs = db_.query(
      tVerificaCaixaLida.sql,
      {{"NUMERO_CAIXA", text_or_null(numero_caixa)}, {"NUMERO_CONTAGEM", db::Value(contagem)}});
  if (rs.rows.empty()) return std::nullopt;
  return " ja foi lida no inventário " + numero_texto(coluna(rs, 0, "ID_INVENTARIO")) +
         " na data " + data_texto(coluna(rs, 0, "DATA_CRIACAO")) + " pelo usuario " +
         db::text_or_empty(coluna(rs, 0, "USUARIO_CRIACAO")) + " na maquina " +
         db::text_or_empty(coluna(rs, 0, "MAQUINA_CRIACAO"));
}

// The check passes when the first column of the query is above 0. Otherwise the error names the
// box's own address when it has one, then the pallet's address from tPallet. If neither is found,
// it ends with "Pallet não esta endereçado!". That last message also comes for a box with no
// address and no pallet.
void ContagemInventario::verificar_endereco(const Contexto& c, std::int64_t id_pallet,
                                            const Caixa* b) {
  const db::ResultSet rs = db_.query(tVerificaEnderecoInventario.sql,
                                     {{"ID_INVENTARIO", db::Value(c.id_inventario)},
                                      {"ID_PALLET", db::Value(id_pallet)},
                                      {"ID_LOTE_ENTRADA", b ? b->id_lote_entrada : db::Value()}});
  if (!rs.rows.empty() && inteiro(rs.rows[0][0]) > 0) return;
  auto a1 = [](const db::Value& id, const std::string& descricao) {
    return frame::Error("Antenção! A etiqueta lida encontra-se no endereço " + numero_texto(id) +
                        " - " + descricao + ", que não foi adicionado no inventário! Verifique");
  };
  if (b && !b->id_endereco_almoxarifado.is_null())
    throw a1(b->id_endereco_almoxarifado, b->descricao_endereco);
  if (id_pallet != 0) {
    const db::ResultSet p = db_.query(tPallet.sql, {{"ID_PALLET", db::Value(id_pallet)},
                                                    {"SEQUENCIAL_PRODUTO", db::Value(0)},
                                                    {"CODIGO_ALMOXARIFADO", db::Value(0)},
                                                    {"ORIGEM", db::Value("0")}});
    if (!p.rows.empty() && !coluna(p, 0, "ID_ENDERECO_ALMOXARIFADO").is_null())
      throw a1(coluna(p, 0, "ID_ENDERECO_ALMOXARIFADO"),
               db::text_or_empty(coluna(p, 0, "ENDERECO_DESCRICAO")));
  }
  throw frame::Error("Pallet não esta endereçado!");
}

// The first column of the first row, or null when the product has no line in the inventory.
db::Value ContagemInventario::linha_produto(const Contexto& c, std::int64_t sequencial_produto) {
  const db::ResultSet rs = db_.query(tValidaProdutoInventario.sql,
                                     {{"ID_INVENTARIO", db::Value(c.id_inventario)},
                                      {"SEQUENCIAL_PRODUTO", db::Value(sequencial_produto)}});
  return rs.rows.empty() ? db::Value() : rs.rows[0][0];
}

// The new id is taken from the sequence before the insert, so it can be recorded in
// linhas_criadas_. preparar_ocorrencia skips any line in that set. A second call for the same
// product finds the line and inserts nothing.
void ContagemInventario::garantir_linha_produto(const Contexto& c,
                                                std::int64_t sequencial_produto) {
  if (!linha_produto(c, sequencial_produto).is_null()) return;
  const db::Value id =
      db_.query("SELECT zenda_pcp.sq_inventario_produto.NEXTVAL FROM DUAL").rows.at(0).at(0);
  db_.execute(
      "INSERT INTO zenda_pcp.inventario_produto (ID_INVENTARIO_PRODUTO, ID_INVENTARIO,\n"
      "       SEQUENCIAL_PRODUTO)\n"
      "VALUES (:ID_INVENTARIO_PRODUTO, :ID_INVENTARIO, :SEQUENCIAL_PRODUTO)",
      {{"ID_INVENTARIO_PRODUTO", id},
       {"ID_INVENTARIO", db::Value(c.id_inventario)},
       {"SEQUENCIAL_PRODUTO", db::Value(sequencial_produto)}});
  linhas_criadas_.insert(inteiro(id));
}

// Unlike garantir_linha_produto, a missing line here refuses the read (C16), naming the product's
// code and description.
db::Value ContagemInventario::linha_produto_obrigatoria(const Contexto& c, const Caixa& b) {
  db::Value linha = linha_produto(c, b.sequencial_produto);
  if (linha.is_null())
    throw frame::Error("Produto (" + b.codigo_produto + " - " + b.descricao_produto +
                       ") não encontrado nos itens do Inventário!");
  return linha;
}

// Clears cancelado whatever its current value.
void ContagemInventario::descancelar(const Caixa& b) {
  db_.execute(
      "UPDATE zenda_pcp.lote_entrada SET cancelado = 0\n"
      " WHERE id_lote_entrada = :id_lote_entrada",
      {{"id_lote_entrada", b.id_lote_entrada}});
}

// Builds a one-row change table, and the row's values must follow the field order declared above.
// The id and the trimmed user come from one round trip. The creation date comes from
// db::DateTime::now(), not from SYSDATE as in occurrences. The changes entry 0 marks row 0 for
// apply_cached_updates, which writes it through the definition of tInventarioContagem.
void ContagemInventario::inserir_contagem(const NovaContagem& n) {
  frame::Table t;
  t.name = tInventarioContagem.name;
  auto campo = [&](const char* name, db::DataType type) {
    t.fields.push_back({.name = name, .type = type});
  };
  campo("ID_INVENTARIO_CONTAGEM", db::DataType::Integer);
  campo("ID_INVENTARIO_PRODUTO", db::DataType::Integer);
  campo("ID_LOTE_ENTRADA", db::DataType::Integer);
  campo("DATA_CRIACAO", db::DataType::DateTime);
  campo("USUARIO_CRIACAO", db::DataType::Text);
  campo("MAQUINA_CRIACAO", db::DataType::Text);
  campo("ID_ENDERECO_ALMOXARIFADO", db::DataType::Integer);
  campo("ID_PALLET", db::DataType::Integer);
  campo("ID_INVENTARIO_CONTAGEM_PALLET", db::DataType::Integer);
  campo("NUMERO_CONTAGEM", db::DataType::Integer);
  const db::ResultSet novo =
      db_.query("SELECT ZENDA_PCP.SQ_INVENTARIO_CONTAGEM.NEXTVAL ID, trim(user) USUARIO FROM DUAL");
  t.rows.push_back({frame::RowState::Inserted,
                    {novo.rows.at(0).at(0), n.id_inventario_produto, n.id_lote_entrada,
                     db::Value(db::DateTime::now()), novo.rows.at(0).at(1), text_or_null(n.maquina),
                     n.id_endereco_almoxarifado, n.id_pallet, n.id_contagem_pallet,
                     db::Value(n.numero_contagem)},
                    {}});
  t.changes.push_back(0);
  frame::apply_cached_updates(db_, tInventarioContagem, t);
}

// Clears any occurrence prepared earlier, so a previous refusal's occurrence is not left behind.
// Nothing is prepared for a box with no product, for a product with no line, or for a line this
// call created.
void ContagemInventario::preparar_ocorrencia(const Contexto& c, const Caixa& b, Ocorrencia o) {
  ocorrencia.reset();
  if (b.sequencial_produto == 0) return;
  try {
    const db::Value linha = linha_produto(c, b.sequencial_produto);
    if (linha.is_null() || linhas_criadas_.count(inteiro(linha))) return;
    o.id_inventario_produto = linha;
    ocorrencia = std::move(o);
  } catch (const std::exception&) {
    // Recording is best effort; the refusal stands either way.
  }
}

// Writes through execute_autonomous with the occurrence's own values. A pallet count id of 0 is
// written as null.
void registrar_ocorrencia(db::Connection& db, const Ocorrencia& o) noexcept {
  try {
    db.execute_autonomous(
        kInserirOcorrencia,
        {{"ID_INVENTARIO_PRODUTO", o.id_inventario_produto},
         {"NUMERO_CAIXA", text_or_null(o.numero_caixa)},
         {"MAQUINA_LEITURA", text_or_null(o.maquina)},
         {"OCORRENCIA", db::Value(o.mensagem)},
         {"MENSAGEM_ALERTA", db::Value(0)},
         {"ID_INVENTARIO_CONTAGEM_PALLET",
          o.id_contagem_pallet == 0 ? db::Value() : db::Value(o.id_contagem_pallet)},
         {"NUMERO_CONTAGEM", db::Value(o.numero_contagem)}});
  } catch (...) {
    // A failure to record never replaces the refusal the terminal gets.
  }
}

// The messages below take k, the box number, into the text.
std::string mensagem_c7(const std::string& k) {
  return "Etiqueta (" + k + ") não encontrada na Produção!";
}
std::string mensagem_c10(const std::string& k) {
  return "Etiqueta (" + k + ") está expedida!";
}
std::string mensagem_c11(const std::string& k) {
  return "Etiqueta (" + k + ") está cancelada!";
}
// Both dates go through data_texto, so a null production date appears empty after "Produção:".
std::string mensagem_c13(const ContagemInventario& c, const Contexto& ctx, const Caixa& b) {
  return "Operação não permitida! Não é permitido ler etiquetas produzidas após a Data Base do "
         "Estoque! \r\nData Base: " +
         c.data_texto(ctx.data_base_estoque) + " - Produção: " + c.data_texto(b.data_producao);
}
std::string mensagem_c15(const std::string& k) {
  return "Etiqueta (" + k + ") já esta no estoque!";
}

}  // namespace services::estoque
