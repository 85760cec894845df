// TExpedicao: shipping and receiving labels. The customer label stuck on a
// loaded box, the label of a received box and of a hook rack are merged from
// the first row of their template's query; printer graphics are printed on
// the server's printers and logged; hook racks are created; terminals log
// the labels they read.
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/labels.h"
#include "frame/table.h"
#include "services/shipping/expedicao_valores.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace expedicao {

namespace {

using db::Value;

// Lists the distinct graphic packages that at least one shipping template refers to, ordered by
// package id.
const frame::QueryDef& qGRF = queries().add({
    .name = "qGRF",
    .sql = "SELECT DISTINCT p.ID_PACOTE_GRF, p.DESCRICAO\n"
           "  FROM ZENDA_PCP.PACOTE_GRF p, ZENDA_VEN.LAYOUT_EXP_GRF lg\n"
           " WHERE lg.ID_PACOTE_GRF = p.ID_PACOTE_GRF\n"
           " ORDER BY p.ID_PACOTE_GRF",
});

// Lists the files of one package. The package description is aliased DESCRICAO_PACOTE so
// setEtiquetaGRF can read it by name when logging.
const frame::QueryDef& qItemGRF = queries().add({
    .name = "qItemGRF",
    .sql = "SELECT a.*, p.DESCRICAO DESCRICAO_PACOTE\n"
           "  FROM ZENDA_PCP.ARQUIVOS_GRF a, ZENDA_PCP.PACOTE_GRF p\n"
           " WHERE a.ID_PACOTE_GRF = :ID_PACOTE_GRF\n"
           "   AND p.ID_PACOTE_GRF = a.ID_PACOTE_GRF\n"
           " ORDER BY a.ID_ARQUIVOS_GRF",
});

// The log row takes its id from a sequence and its time and user from the database session. The
// printer port is cut to its first 60 characters.
const frame::QueryDef& qArquivoGRFImpressao = queries().add({
    .name = "qArquivoGRFImpressao",
    .sql = "INSERT INTO zenda_pcp.arquivos_grf_impressao (id_arquivos_grf_impressao,\n"
           "       id_arquivos_grf, descricao_pacote, nome_arquivo, data_impressao,\n"
           "       usuario_impressao, estacao_trabalho, porta_impressao)\n"
           "VALUES (zenda_pcp.sq_arquivos_grf_impressao.NEXTVAL, :id_arquivos_grf,\n"
           "        :descricao_pacote, :nome_arquivo, SYSDATE, TRIM(USER), :estacao_trabalho,\n"
           "        substr(:porta_impressao, 1, 60))",
});

// The templates the company's parameters name for receiving.
const frame::QueryDef& qLayoutRecepcao = queries().add({
    .name = "qLayoutRecepcao",
    .sql = "SELECT l.ID_LAYOUT_EXP, l.DESCRICAO\n"
           "  FROM ZENDA_VEN.LAYOUT_EXP l\n"
           " WHERE l.ID_LAYOUT_EXP IN (\n"
           "       SELECT pv.ID_LAYOUT_TESTEIRA_RECEPCAO FROM ZENDA_VEN.PARAMETROS pv\n"
           "        WHERE pv.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
           "       UNION SELECT pv.ID_LAYOUT_TENDAL_RECEPCAO FROM ZENDA_VEN.PARAMETROS pv\n"
           "        WHERE pv.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
           "       UNION SELECT pp.LAYOUT_GANCHEIRA FROM ZENDA_PCP.PARAMETROS pp\n"
           "        WHERE pp.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
           "       UNION SELECT pp.LAYOUT_PALLET_HOMOGENEO FROM ZENDA_PCP.PARAMETROS pp\n"
           "        WHERE pp.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
           " ORDER BY l.ID_LAYOUT_EXP",
});

// The company's hook-rack line (process type "T"), the lowest when several.
const frame::QueryDef& qLinhaGancheira = queries().add({
    .name = "qLinhaGancheira",
    .sql = "select id_linha_producao, trim(user)  usuario, id_endereco_almoxarifado\n"
           "  from zenda_pcp.linha_producao\n"
           " where codigo_empresa = :codigo_empresa\n"
           "   and tipo_processo = 'T'\n"
           " order by id_linha_producao",
});

// The creation date is stored as the day only (TRUNC), with no time.
const frame::QueryDef& qGancheira = queries().add({
    .name = "qGancheira",
    .sql = "INSERT INTO ZENDA_PCP.GANCHEIRA (ID_GANCHEIRA, SEQUENCIAL_PRODUTO,\n"
           "       ID_ENDERECO_ALMOXARIFADO, ID_LINHA_PRODUCAO, DATA_CRIACAO, USUARIO_CRIACAO)\n"
           "VALUES (:ID_GANCHEIRA, :SEQUENCIAL_PRODUTO, :ID_ENDERECO_ALMOXARIFADO,\n"
           "        :ID_LINHA_PRODUCAO, TRUNC(SYSDATE), :USUARIO_CRIACAO)",
});

// User and time come from the database session, not from the caller.
const frame::QueryDef& qLogEtiqueta = queries().add({
    .name = "qLogEtiqueta",
    .sql = "INSERT INTO zenda.log_leitura_etiqueta (id_log_leitura_etiqueta, usuario, data,\n"
           "       terminal, codbar, chave, processo)\n"
           "VALUES (zenda.sq_log_leitura_etiqueta.NEXTVAL, TRIM(USER), SYSDATE, :terminal,\n"
           "        :codbar, :chave, :processo)",
});

// Both the customer label and the receiving labels use this same message for an inactive template.
std::string layout_inativo(const std::string& numero) {
  return "Layout " + numero + " de Etiqueta inativo!";
}

// The receiving templates (received box, hook rack): a template that does not
// exist counts as inactive.
frame::LabelTemplate layout_recepcao(db::Connection& c, const Value& numero,
                                     const std::string& texto) {
  // A missing template and an inactive one end in the same "inativo" message. Only a template in
  // the current format can be merged.
  auto layout =
      frame::read_label_template(c, numero.as_integer(), frame::TemplateColumns::BodyAndStatus);
  if (!layout || !layout->active) throw frame::Error(layout_inativo(texto));
  if (!layout->current_format)
    throw frame::Error("Layout " + texto +
                       " de Etiqueta inválido, configure nos \"Parâmetros Comerciais -> "
                       "Recepção de Produtos\" um layout desenvolvido com o novo formato!");
  return *layout;
}

}  // namespace

}  // namespace expedicao

// Reads the template by its id, checks that it exists, is active and is in the current format,
// then binds the caller's values to the parameters its query declares. The merged label is the
// text of the first row.
std::string TExpedicao::GetZPLEtiquetaCliente(
    const std::string& id_layout, const std::string& numero_caixa,
    const std::string& sequencial_pedido, const std::string& codigo_cliente,
    const std::string& nome_fantasia, const std::string& codigo_produto,
    const std::string& data_producao, const std::string& quantidade_etiqueta, double peso,
    double tara, std::int64_t id_lote_entrada, double quantidade_pecas) {
  const auto& regional = context().settings.regional;
  // The id text is converted with the regional settings before the template is read.
  const db::Value numero = expedicao::numero_texto(id_layout, regional);
  db::Connection& c = connection_.get();
  auto layout =
      frame::read_label_template(c, numero.as_integer(), frame::TemplateColumns::BodyAndStatus);
  // A missing customer template gets its own message here, unlike the receiving templates.
  if (!layout)
    throw frame::Error("Layout de etiqueta de Cliente não encontrado. Revisar a configuração.");
  if (!layout->active) throw frame::Error(expedicao::layout_inativo(id_layout));
  if (!layout->current_format)
    throw frame::Error("Layout " + id_layout +
                       " de Etiqueta inválido, configure na linha de produção um layout "
                       "desenvolvido com o novo formato!");
  // Only the names the template's query declares are bound.
  frame::LabelQuery data(layout->sql);
  // A template needs at least one of these two parameters, and either one is enough.
  if (!data.has_parameter("sequencial_pedido") && !data.has_parameter("numero_caixa"))
    throw frame::Error("Layout " + id_layout +
                       " de Etiqueta inválido, configure um layout com os parâmetros numero_caixa "
                       "e sequencial_pedido!");
  if (data.has_parameter("sequencial_pedido"))
    data.bind("sequencial_pedido", expedicao::numero_texto(sequencial_pedido, regional));
  data.bind_if_present("numero_caixa", db::Value(numero_caixa));
  if (data.has_parameter("codigo_cliente"))
    data.bind("codigo_cliente", expedicao::numero_texto(codigo_cliente, regional));
  // The parameter is checked under this exact mixed-case name.
  if (data.has_parameter("quantidade_Etiqueta"))
    data.bind("quantidade_Etiqueta", expedicao::numero_texto(quantidade_etiqueta, regional));
  data.bind_if_present("NOME_FANTASIA", db::Value(nome_fantasia));
  // An empty product code is bound as null, not as empty text.
  data.bind_if_present("CODIGO_PRODUTO",
                       codigo_produto.empty() ? db::Value() : db::Value(codigo_produto));
  if (data.has_parameter("DATA_PRODUCAO"))
    data.bind("DATA_PRODUCAO", db::Value(date_text(data_producao)));
  data.bind_if_present("TARA", frame::identifier_value(tara));
  data.bind_if_present("PESO", frame::identifier_value(peso));
  data.bind_if_present("ID_LOTE_ENTRADA", db::Value(id_lote_entrada));
  // The cast drops the fraction, so 2.9 pieces are bound as 2.
  data.bind_if_present("QUANTIDADE_PECAS", db::Value(static_cast<std::int64_t>(quantidade_pecas)));
  return frame::label_text(
      frame::merge_template(c, *layout, data, frame::LabelRows::FirstRow, regional));
}

// Checks the template, then reads the entry box of the receiving item. The label is merged from
// that box's first row.
std::string TExpedicao::GetZPLEtiquetaRecepcao(const std::string& id_item_recepcao,
                                               const std::string& id_layout) {
  const auto& regional = context().settings.regional;
  const db::Value item = expedicao::numero_texto(id_item_recepcao, regional);
  const db::Value numero = expedicao::numero_texto(id_layout, regional);
  db::Connection& c = connection_.get();
  const frame::LabelTemplate layout = expedicao::layout_recepcao(c, numero, id_layout);
  frame::Query& lote = query(expedicao::tLoteEntrada);
  // The query gets 0 for the box id and the converted receiving item id.
  lote.set_param("ID_LOTE_ENTRADA", db::Value(0));
  lote.set_param("ID_ITEM_RECEPCAO_PRODUTO", item);
  lote.open();
  // No box found for the item is reported as a product marked "without barcode".
  if (lote.empty())
    throw frame::Error(
        "O Cadastro do produto está com a opção \"Sem Código de Barras\" marcada! Não é "
        "possível imprimir a etiqueta.");
  // Parameters named like a column of the box take its type and value; the
  // others stay empty.
  frame::LabelQuery data(layout.sql);
  // Only the first box row is bound, even if the query returns several.
  data.bind_from_row(lote.table(), lote.table().rows.front());
  data.declare_all_as_text();
  return frame::label_text(
      frame::merge_template(c, layout, data, frame::LabelRows::FirstRow, regional));
}

// The rack label binds only ID_GANCHEIRA. Every other parameter of the template stays empty.
std::string TExpedicao::GetZPLEtiquetaGancheira(const std::string& id_gancheira,
                                                const std::string& id_layout) {
  const auto& regional = context().settings.regional;
  const db::Value gancheira = expedicao::numero_texto(id_gancheira, regional);
  const db::Value numero = expedicao::numero_texto(id_layout, regional);
  db::Connection& c = connection_.get();
  const frame::LabelTemplate layout = expedicao::layout_recepcao(c, numero, id_layout);
  frame::LabelQuery data(layout.sql);
  data.bind_if_present("ID_GANCHEIRA", gancheira);
  data.declare_all_as_text();
  return frame::label_text(
      frame::merge_template(c, layout, data, frame::LabelRows::FirstRow, regional));
}

// Returns the packages that shipping templates use, opened as a result list.
frame::ResultList TExpedicao::GetGRF() {
  return expedicao::opened(query(expedicao::qGRF));
}

// Prints each file of each package listed in `pacotes` (comma-separated ids) on `impressora`,
// logging each print right after it.
void TExpedicao::setEtiquetaGRF(const std::string& pacotes, const std::string& impressora,
                                const std::string& nome_terminal, frame::CallContext& call) {
  const auto& regional = context().settings.regional;
  std::vector<db::Value> numeros;
  std::size_t start = 0;
  // Because of `<=`, a trailing comma gives a last empty piece, and an empty string gives one
  // empty piece. For example, "3,7" gives "3" and "7".
  while (start <= pacotes.size()) {
    std::size_t end = pacotes.find(',', start);
    if (end == std::string::npos) end = pacotes.size();
    numeros.push_back(expedicao::numero_texto(pacotes.substr(start, end - start), regional));
    start = end + 1;
  }
  // Every id is converted before the first print.
  db::Connection& c = connection_.get();
  for (const db::Value& pacote : numeros) {
    const db::ResultSet arquivos = c.query(expedicao::qItemGRF.sql, {{"ID_PACOTE_GRF", pacote}});
    // Looks columns up by name, giving null when the package query lacks one.
    const auto col = [&](const std::vector<db::Value>& row, const char* name) {
      const int i = arquivos.column_index(name);
      return i < 0 ? db::Value() : row[static_cast<std::size_t>(i)];
    };
    for (const auto& row : arquivos.rows) {
      try {
        // A failed print marks the call as failed and rethrows. Prints and log rows already done
        // stay.
        frame::print_label(context().settings, impressora, db::text_or_empty(col(row, "ARQUIVO")),
                           frame::PrintFailures::AllAsOpen);
      } catch (const std::exception& e) {
        call.mark_failed(frame::message_of(e));
        throw;
      }
      // Each print is logged as it happens (its own commit).
      c.execute(expedicao::qArquivoGRFImpressao.sql,
                {{"id_arquivos_grf", col(row, "ID_ARQUIVOS_GRF")},
                 {"descricao_pacote", col(row, "DESCRICAO_PACOTE")},
                 {"nome_arquivo", col(row, "NOME_ARQUIVO")},
                 {"estacao_trabalho", db::Value(nome_terminal)},
                 {"porta_impressao", db::Value(impressora)}});
    }
  }
}

// Creates a hook rack on the company's lowest process "T" line. The warehouse address comes from
// the line unless one is given (id_endereco not 0).
void TExpedicao::setGerarGancheira(double codigo_empresa, double id_gancheira,
                                   double sequencial_produto, double id_endereco) {
  db::Connection& c = connection_.get();
  const db::ResultSet linha =
      c.query(expedicao::qLinhaGancheira.sql,
              {{"codigo_empresa", frame::identifier_value(codigo_empresa)}});
  // Three nulls stand in for the three columns when the company has no such line. Then the line id
  // is null, and the user is the connection's name in upper case.
  const std::vector<db::Value> vazia(3);
  const auto& l = linha.rows.empty() ? vazia : linha.rows.front();
  c.execute(
      expedicao::qGancheira.sql,
      {{"ID_GANCHEIRA", frame::identifier_value(id_gancheira)},
       {"SEQUENCIAL_PRODUTO", frame::identifier_value(sequencial_produto)},
       {"ID_ENDERECO_ALMOXARIFADO", id_endereco != 0 ? frame::identifier_value(id_endereco) : l[2]},
       {"ID_LINHA_PRODUCAO", l[0]},
       {"USUARIO_CRIACAO", linha.rows.empty() ? db::Value(db::upper(c.user_name())) : l[1]}});
}

// The company code must parse as a strict integer before the query opens.
frame::ResultList TExpedicao::GetLayoutsRecebimento(const std::string& codigo_empresa) {
  frame::Query& q = query(expedicao::qLayoutRecepcao);
  q.set_param("CODIGO_EMPRESA", db::Value(expedicao::inteiro_estrito(codigo_empresa)));
  return expedicao::opened(q);
}

// Inserts one log row per call, with the four values as given.
void TExpedicao::SetLogEtiqueta(const std::string& chave, const std::string& codbar,
                                const std::string& terminal, const std::string& processo) {
  connection_.get().execute(expedicao::qLogEtiqueta.sql, {{"terminal", db::Value(terminal)},
                                                          {"codbar", db::Value(codbar)},
                                                          {"chave", db::Value(chave)},
                                                          {"processo", db::Value(processo)}});
}

}  // namespace services
