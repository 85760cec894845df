// The demo database (schema/ plus the seed of schema/demo/) and the core plant
// tables every module relies on.
#include "services/demo_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "db/connection.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;

// Maps the alias DEMO to the file at path in a one-entry directory and logs on as the given user;
// a wrong password throws db::Error, which the operator test relies on.
std::unique_ptr<db::Connection> connect(const std::string& path, const std::string& user,
                                        const std::string& password) {
  db::Directory directory;
  directory.aliases["DEMO"] = path;
  return db::connect({"DEMO", user, password}, directory);
}

// Returns the first column of the first row; at() throws when the statement yields no row, so an
// empty result fails the test instead of reading past the end.
long long scalar(db::Connection& c, const std::string& sql, const db::Params& params = {}) {
  const db::ResultSet rs = c.query(sql, params);
  return rs.rows.at(0).at(0).as_integer();
}

// One demo database for the suite.
class DemoDatabaseTest : public ::testing::Test {
 protected:
  // One demo database is built before the suite's first test and freed after its last, so every
  // test of the suite reads the same file.
  static void SetUpTestSuite() { demo_ = new test_support::DemoDatabase; }
  static void TearDownTestSuite() { delete demo_; }
  static std::string path() { return demo_->path(); }
  // Tests only read from it; the second-create test checks that a failed create leaves it as
  // built.
  static test_support::DemoDatabase* demo_;
};
test_support::DemoDatabase* DemoDatabaseTest::demo_ = nullptr;

TEST_F(DemoDatabaseTest, DemoUserSeesItsTwoCompanies) {
  auto c = connect(path(), services::kDemoUser, services::kDemoPassword);
  // The join keeps only the companies listed for the logged-on user (USER), ordered by code;
  // TO_CHAR with 'FM00' pads the code to two digits, so company 1 reads "01 - " before its trade
  // name.
  const db::ResultSet rs = c->query(
      "SELECT e.codigo_empresa, TO_CHAR(e.codigo_empresa,'FM00') || ' - ' || "
      "e.nome_fantasia nome_fantasia FROM zenda.empresas_permitidas t, zenda_fis.empresa e "
      "WHERE e.codigo_empresa = t.codigo_empresa AND t.usuario = USER "
      "ORDER BY e.codigo_empresa");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][1].as_text(), "01 - Tarvos Matriz");
  EXPECT_EQ(rs.rows[1][1].as_text(), "02 - Tarvos Filial Norte");
  // summarize_demo_database counts the same companies with its own statement, so both must agree
  // on two.
  EXPECT_EQ(services::summarize_demo_database(path()).companies, 2);
}

TEST_F(DemoDatabaseTest, OperatorsLogOnAndWrongPasswordsAreRefused) {
  const std::vector<std::pair<std::string, std::string>> users = {
      {services::kDemoSlaughterOperator, services::kDemoSlaughterPassword},
      {services::kDemoShippingOperator, services::kDemoShippingPassword}};
  // Each operator must be listed for exactly one company, and the right password plus one extra
  // character must make the logon throw db::Error.
  for (const auto& [user, password] : users) {
    auto c = connect(path(), user, password);
    EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM zenda.empresas_permitidas WHERE usuario = USER"), 1)
        << user;
    EXPECT_THROW(connect(path(), user, password + "x"), db::Error) << user;
  }
}

TEST_F(DemoDatabaseTest, TodaysAndYesterdaysLotsHoldFortyWeighedCarcassesEach) {
  auto c = connect(path(), services::kDemoUser, services::kDemoPassword);
  for (int days_ago : {0, 1}) {
    // The bound :dias picks today (0) or yesterday (1); joining lot, carcass record and weighing
    // for company 1 must give 40 records with 40 distinct badges.
    const db::ResultSet rs = c->query(
        "SELECT COUNT(*), MIN(p.peso1), MIN(p.peso2), COUNT(DISTINCT r.cracha) "
        "FROM zenda_pec.lote_abate l, zenda_pec.registro_abate r, zenda_pec.carcaca_pesagem p "
        "WHERE l.data = TRUNC(SYSDATE) - :dias AND r.id_lote_abate = l.id_lote_abate "
        "AND r.data_abate = l.data AND p.id_carcaca_pesagem = r.id_carcaca_pesagem "
        "AND r.codigo_empresa = 1",
        {{"dias", db::Value(days_ago)}});
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].as_integer(), 40) << days_ago;
    // A minimum above 100 means no weighing of that day, first or second weight, is 100 or less.
    EXPECT_GT(rs.rows[0][1].as_double(), 100.0) << days_ago;
    EXPECT_GT(rs.rows[0][2].as_double(), 100.0) << days_ago;
    EXPECT_EQ(rs.rows[0][3].as_integer(), 40) << days_ago;  // one badge per carcass
  }
  const services::DemoDatabaseSummary s = services::summarize_demo_database(path());
  EXPECT_EQ(s.carcasses_today, 40);
  // carcasses_total counts every company and every day while the loop counted company 1 only, so
  // 80 = 40 + 40 also shows that no other carcass record exists.
  EXPECT_EQ(s.carcasses_total, 80);
  // A slaughter line for the slaughter floor and a deboning line.
  EXPECT_EQ(scalar(*c,
                   "SELECT COUNT(*) FROM zenda_pcp.linha_producao WHERE tipo_processo = 'M' "
                   "AND ativa = 1 AND codigo_empresa = 1"),
            1);
}

TEST_F(DemoDatabaseTest, StockHasLiveAndShippedBoxes) {
  const services::DemoDatabaseSummary s = services::summarize_demo_database(path());
  // The stock areas seed pallets of their own (ids in their ranges) beside
  // the three of the dispatch floor.
  EXPECT_GE(s.pallets, 3);
  // Both box counts come from the summary's own filters; live boxes exclude shipped, cancelled and
  // loaded ones.
  EXPECT_GT(s.live_boxes, 0);
  EXPECT_GT(s.shipped_boxes, 0);
  // NOT EXISTS also catches shipped boxes whose id_item_pedido_lote is null, since null matches no
  // row; the count must be zero.
  auto c = connect(path(), services::kDemoUser, services::kDemoPassword);
  // Every shipped box points at its loaded-box row, so it is not a live box.
  EXPECT_EQ(scalar(*c,
                   "SELECT COUNT(*) FROM zenda_pcp.lote_entrada l WHERE l.expedido = 1 AND "
                   "NOT EXISTS (SELECT 1 FROM zenda_ven.item_pedido_lote i "
                   "WHERE i.id_item_pedido_lote = l.id_item_pedido_lote)"),
            0);
}

// The first ids the server draws must not collide with the seeded rows.
TEST_F(DemoDatabaseTest, SequencesStartPastTheSeededRows) {
  // Three of the sequences the demo build advances are checked. For each, the largest seeded id
  // must exist and NEXTVAL must exceed it: say MAX(id_pallet) is 500, then NEXTVAL must be 501 or
  // more.
  auto c = connect(path(), services::kDemoUser, services::kDemoPassword);
  const struct {
    const char* sequence;
    const char* largest;
  } cases[] = {
      {"zenda_pcp.sq_pallet", "SELECT MAX(id_pallet) FROM zenda_pcp.pallet"},
      {"zenda_pcp.sq_lote_entrada", "SELECT MAX(id_lote_entrada) FROM zenda_pcp.lote_entrada"},
      {"zenda_pcp.sq_numero_caixa",
       "SELECT MAX(TO_NUMBER(numero_caixa)) FROM zenda_pcp.lote_entrada"},
  };
  for (const auto& k : cases) {
    const long long largest = scalar(*c, k.largest);
    // Stops at the first sequence whose table has no seeded rows, since a comparison against 0
    // would pass without showing anything.
    ASSERT_GT(largest, 0) << k.sequence;
    // NEXTVAL consumes a value, so each run moves the sequence on; later draws only get larger.
    EXPECT_GT(scalar(*c, std::string("SELECT ") + k.sequence + ".NEXTVAL FROM DUAL"), largest)
        << k.sequence;
  }
}

// The seeded label template's own query runs against the demo database.
TEST_F(DemoDatabaseTest, LabelTemplateQueryYieldsOneCarcass) {
  auto c = connect(path(), services::kDemoUser, services::kDemoPassword);
  // Reads the active new-style template with id 1; its stored SQL is then run with
  // id_registro_abate bound to 41 and must return exactly one carcass, whose badge is "1".
  const db::ResultSet t = c->query(
      "SELECT l.sql, l.layout_etiqueta FROM zenda_ven.layout_exp l "
      "WHERE l.id_layout_exp = 1 AND l.novo_layout = 1 AND l.ativo = 1");
  ASSERT_EQ(t.rows.size(), 1u);
  const db::ResultSet rs =
      c->query(t.rows[0][0].as_text(), {{"id_registro_abate", db::Value(std::int64_t{41})}});
  ASSERT_EQ(rs.rows.size(), 1u);
  // column_index looks the column up by name, so the check does not depend on the order of the
  // template's columns.
  EXPECT_EQ(rs.rows[0][rs.column_index("CRACHA")].as_text(), "1");
  // The layout text must name the same column as the placeholder <<CRACHA>>.
  EXPECT_NE(t.rows[0][1].as_text().find("<<CRACHA>>"), std::string::npos);
}

TEST_F(DemoDatabaseTest, SecondCreateOnTheSamePathFailsAndKeepsTheFirst) {
  try {
    // A second create on the built path must fail with "already exists" before anything is built.
    services::create_demo_database(path());
    FAIL() << "a second create succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("already exists"), std::string::npos) << e.what();
  }
  // A left-over sequence file alone is refused too: reusing it would hand out used ids.
  const std::string orphan = (fs::path(path()).parent_path() / "orphan.db").string();
  // A copied sequence file beside a new name must alone block a create on that name.
  fs::copy_file(path() + ".sequences", orphan + ".sequences");
  EXPECT_THROW(services::create_demo_database(orphan), std::runtime_error);
  // No database file appears for the refused name, since the existence checks run before the
  // build; the first database still holds its 80 carcasses.
  EXPECT_FALSE(fs::exists(orphan));
  EXPECT_EQ(services::summarize_demo_database(path()).carcasses_total, 80);
}

TEST(DemoDatabase, MissingSchemaFolderIsNamedInTheError) {
  // The pid in the file name keeps concurrent runs apart; TARVOS_SCHEMA_DIR overrides the
  // compiled-in folder, and pointing it at a missing one must fail with that folder named.
  const std::string target =
      (fs::temp_directory_path() / ("tarvos-demo-noschema-" + std::to_string(::getpid()) + ".db"))
          .string();
  ::setenv("TARVOS_SCHEMA_DIR", "/nonexistent/tarvos-schema", 1);
  try {
    services::create_demo_database(target);
    ADD_FAILURE() << "built without a schema folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/tarvos-schema"), std::string::npos)
        << e.what();
  }
  ::unsetenv("TARVOS_SCHEMA_DIR");
  // The schema check runs before the build, so no file is left at the target.
  EXPECT_FALSE(fs::exists(target));
}

// The demo seed stays out of the test plant database.
TEST(TestPlantDatabase, HoldsNoDemoRows) {
  // TestDatabase builds the plant schema without the demo seed, so the company, carcass and pallet
  // tables must be empty.
  test_support::TestDatabase database;
  auto c = database.connect();
  for (const char* table : {"zenda_fis.empresa", "zenda_pec.registro_abate", "zenda_pcp.pallet"})
    EXPECT_EQ(scalar(*c, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

// Columns of the core plant tables that the modules still to be written will
// read and write. A module's own statements are checked against the database
// by the catalogue check (services/query_catalogue_test.cpp): once its
// statements name a table, its columns need no line here.
TEST(CorePlantTables, HaveTheColumnsTheModulesUse) {
  // For each table, key lists the primary-key columns in order and columns the others that must
  // exist; names are compared exactly, in upper case.
  const struct {
    const char* table;
    std::vector<const char*> key;
    std::vector<const char*> columns;
  } tables[] = {
      {"zenda_pcp.lote_entrada",
       {"ID_LOTE_ENTRADA"},
       {"NUMERO_CAIXA",
        "SEQUENCIAL_PRODUTO",
        "ID_PALLET",
        "CODIGO_ALMOXARIFADO",
        "ID_ENDERECO_ALMOXARIFADO",
        "ID_CAMARA",
        "ID_TABELA_PCP",
        "ID_ITEM_TABELA_PCP",
        "ID_PARAMETRO_LOTE",
        "ID_ITEM_RECEPCAO_PRODUTO",
        "ID_ITEM_PEDIDO_LOTE",
        "ID_ITEM_LOTE_DEVOLUCAO",
        "ID_MOTIVO_ESTORNO",
        "ID_REQUISICAO_PRODUTO_ITEM",
        "CANCELADO",
        "EXPEDIDO",
        "BLOQUEADO",
        "LIBERADO",
        "LIBERADO_SAIDA",
        "INCOMPLETA",
        "DATA_PRODUCAO",
        "DATA_IMPRESSA",
        "DATA_ETIQUETA",
        "DATA_VALIDADE",
        "DATA_ABATE",
        "DATA_MOVIMENTACAO_SAIDA",
        "DATA_ESTORNO",
        "PESO",
        "QUANTIDADE",
        "TARA_CAIXA",
        "TARA_EMBALAGEM",
        "TARA_TOTAL",
        "NUMERO_LOTE",
        "CODIGO_SIF",
        "ID_ORDEM_VENDA",
        "PROCEDENCIA",
        "ID_GANCHEIRA",
        "QUANTIDADE_GANCHEIRA",
        "ID_IDIOMA",
        "ID_LINHA_PRODUCAO",
        "NOME_TERMINAL",
        "USUARIO_CRIACAO"}},
      {"zenda_ven.produto",
       {"SEQUENCIAL_PRODUTO"},
       {"CODIGO_PRODUTO",
        "DESCRICAO",
        "CODIGO_MATERIAL",
        "SEQUENCIAL_LINHA",
        "ID_EMBALAGEM",
        "ID_GRUPO_PICKING",
        "APURACAO_QUANTIDADE_EXPEDIDA",
        "CODIGO_UNIDADE_MEDIDA",
        "DIAS_VALIDADE",
        "EMBALAGEM_COLETIVA",
        "EMBALAGEM_INDIVIDUAL",
        "QUANTIDADE_EMBALAGEM",
        "EMITIR_ETIQUETA",
        "IMPRIMIR_ETIQUETA_PRODUTO",
        "FORMA_MOVIMENTACAO",
        "FORMA_RECEBIMENTO",
        "MOVIMENTACAO_PRODUCAO",
        "PALETIZACAO_OBRIGATORIA",
        "QUANTIDADE_CAIXA_PALLET",
        "REGRA_SAIDA",
        "SUGESTAO_REGRA_SAIDA_MANUAL",
        "PERMITE_PESO_PADRAO",
        "TIPO_PESO_PADRAO",
        "PESO_LIQUIDO",
        "PESO_BRUTO",
        "VARIACAO_PESO_PADRAO_MINIMO",
        "VARIACAO_PESO_PADRAO_MAXIMO",
        "LIMITE_PESO_MINIMO",
        "LIMITE_PESO_MAXIMO",
        "TARA_CARRETILHA",
        "TARA_GANCHEIRA",
        "UTILIZA_GANCHEIRA",
        "UTILIZA_PRE_PESAGEM",
        "UTILIZA_ATUALIZACAO_ETQ_RECP",
        "UTILIZA_ETQ_PESO_PREFIXO2",
        "TEMPO_INCUBACAO",
        "TIPO_CLASSIFICACAO",
        "ID_IDIOMA_ETIQUETA",
        "ID_LAYOUT_TEST_PADRAO",
        "ID_PRODUTO_EAN",
        "PRINCIPAL",
        "ROMANEIO_COMPOSICAO"}},
      {"zenda_pcp.pallet",
       {"ID_PALLET"},
       {"SEQUENCIAL_PRODUTO",
        "CODIGO_CLIENTE",
        "ID_ORDEM_VENDA",
        "ID_DESTINO_ABATE",
        "ID_CAMARA",
        "ID_ENDERECO_ALMOXARIFADO",
        "CODIGO_ALMOXARIFADO",
        "ID_LAYOUT_EXP_PALLET",
        "ID_LAYOUT_EXP_CAIXA",
        "DATA_ABERTURA",
        "DATA_ENCERRAMENTO",
        "DATA_ALOCACAO",
        "USUARIO_ABERTURA",
        "USUARIO_ENCERRAMENTO",
        "USUARIO_ALOCACAO",
        "TIPO",
        "ORIGEM",
        "DESTINO",
        "SITUACAO",
        "DESMONTAR_AUTOMATICO",
        "PESO",
        "TARA_PALLET",
        "TARA_RACK",
        "TARA_STRECH",
        "TARA_CANTONEIRA",
        "QUANTIDADE_PADRAO",
        "QUANTIDADE_MINIMA",
        "QUANTIDADE_MAXIMA"}},
      {"zenda_mat.almoxarifado",
       {"CODIGO_ALMOXARIFADO"},
       {"CODIGO_EMPRESA", "NOME", "ID_ENDERECO_ALMOXARIFADO"}},
      {"zenda_mat.endereco_almoxarifado",
       {"ID_ENDERECO_ALMOXARIFADO"},
       {"BUSCA", "ID_CAMARA", "CODIGO_ALMOXARIFADO", "ID_DESTINO_ABATE", "HABILITACAO_CARCACA",
        "DESCRICAO", "ATIVO", "ALOCADO", "UNICO", "TIPO_ENDERECO", "NUMERO_POSICOES"}},
      {"zenda_mat.camara",
       {"ID_CAMARA"},
       {"CODIGO_CAMARA", "NUMERO_CAMARA", "DESCRICAO", "CAPACIDADE", "TIPO_CAMARA", "ATIVO",
        "NAO_DISPONIVEL_VENDA"}},
      {"zenda_pcp.linha_producao",
       {"ID_LINHA_PRODUCAO"},
       {"DESCRICAO", "CODIGO_EMPRESA", "TIPO_PROCESSO", "ATIVA", "ID_ENDERECO_ALMOXARIFADO",
        "CODIGO_ALMOXARIFADO_PRODUCAO", "UTILIZA_PLANO_ARMAZENAGEM", "UTILIZA_MIX_CORTE",
        "INFORMAR_QTDE_PECAS", "LOCALIZA_OP_SAID_PROD_CODBARRA", "POSSUI_ETAPAS_PRODUCAO",
        "PRODUCAO_CONJUNTA"}},
      {"zenda_pec.registro_abate",
       {"ID_REGISTRO_ABATE"},
       {"ID_LOTE_ABATE",
        "ID_ESPECIE",
        "ID_IDADE",
        "ID_RACA",
        "ID_CARCACA_PESAGEM",
        "ID_DESTINO_ABATE",
        "PROCEDENCIA_CALHA",
        "PROCEDENCIA_FINAL",
        "PROCEDENCIA_FINAL_B",
        "CODIGO_EMPRESA",
        "ID_DIA",
        "CLASSIFICACAO_CHILE_A",
        "CLASSIFICACAO_CHILE_B",
        "DATA_ABATE",
        "SEQUENCIA_ABATE",
        "CRACHA",
        "SEXO",
        "ID_TIPIFICACAO",
        "ID_TIPIFICACAO_CARCACA",
        "ID_QUALIDADE",
        "DATA_CLASSIFICACAO",
        "NUMERO_BRINCO",
        "CLASSIFICADO",
        "SEQUENCIA_CLASSIFICACAO",
        "RESULTADO_CLASSIFICACAO",
        "USUARIO_CLASSIFICACAO",
        "MOTIVO_DESCLASSIFICACAO",
        "ID_ENDERECO_ALMOXARIFADO",
        "CLASSIFICADO_BANDA_B",
        "USUARIO_CLASS_BANDA_B",
        "DATA_CLASS_BANDA_B",
        "ID_TIPIFICACAO_B",
        "ID_QUALIDADE_B",
        "ID_ENDERECO_ALMOXARIFADO_B",
        "ULTIMO_PONTO_ATUALIZADO",
        "ULTIMA_BANDA_CLASSIFICADA",
        "DATA_CRONOLOGIA",
        "USUARIO_CRONOLOGIA",
        "ID_LINHA_ABATE"}},
      {"zenda_pec.lote_abate",
       {"ID_LOTE_ABATE"},
       {"DATA", "SEQUENCIA", "NUMERO_LOTE", "ID_DESTINO_ABATE", "ID_ORDEM_COMPRA_GADO"}},
      {"zenda_pec.destino_abate",
       {"ID_DESTINO_ABATE"},
       {"SIGLA",
        "DESCRICAO",
        "EXIGENCIA_CRONOLOGIA",
        "UTILIZA_CRONOLOGIA",
        "MOTIVO_DESCLASS_CRONOLOGIA",
        "MES_MININO_CRONOLOGIA",
        "MES_MAXIMO_CRONOLOGIA",
        "FORMA_CLASSIFICACAO_CRONOLOGIA",
        "PH",
        "MINIMO_PH",
        "LIMITE_PH",
        "MINIMO_PH_MATURADO",
        "LIMITE_PH_MATURADO",
        "TEMPO_MATURACAO",
        "QUANTIDADE_TEMPO",
        "LAYOUT_ETIQUETA",
        "IMPRIME_ETIQUETA",
        "EXIGE_ETIQUETA_INTERNA",
        "MODELO_RASTREABILIDADE",
        "FORMATACAO_LOTE",
        "CONTROLE_LOTE_POR_OP",
        "PROGRAMADO_OP",
        "QTDE_CAIXA_COLETA_LOTE",
        "QTDE_MAXIMA_KG_LOTE",
        "CLASSIFICADO_ABATE",
        "DATA_ABATE",
        "ATIVO"}},
      {"zenda_ven.pedido",
       {"SEQUENCIAL_PEDIDO"},
       {"NUMERO_PEDIDO", "CODIGO_CLIENTE", "CODIGO_REPRESENTANTE", "SEQUENCIAL_ROMANEIO",
        "SEQUENCIAL_CATEGORIA_PEDIDO", "SEQUENCIAL_REGIAO_VENDA", "ORDEM_CARREGAMENTO", "SITUACAO",
        "SITUACAO_SINTEGRA", "EXPEDIDO", "REENTREGA", "TIPO_CARGA", "DATA_EMISSAO", "DATA_ENTREGA",
        "DATA_FATURAMENTO", "OBSERVACAO"}},
      {"zenda_ven.item_pedido",
       {"SEQUENCIAL_ITEM_PEDIDO"},
       {"SEQUENCIAL_PEDIDO",
        "SEQUENCIAL_PRODUTO",
        "ID_ORDEM_VENDA",
        "ID_DESTINO_ABATE",
        "ID_TABELA_PCP",
        "ID_CAMPANHA_FIFO",
        "ID_CONTRATO",
        "ID_SEPARACAO",
        "ID_SEPARACAO_ITEM",
        "QUANTIDADE",
        "QUANTIDADE_EXPEDIDO",
        "QUANTIDADE_PESO",
        "QUANTIDADE_CAIXAS_PEDIDO",
        "TIPO_UNIDADE_MEDIDA",
        "PESO_MEDIO_ESTOQUE",
        "PESO_MINIMO_EXPEDICAO",
        "PESO_BRUTO",
        "DATA_VALIDADE",
        "EXPEDIDO",
        "MODO_EMBARQUE",
        "PERMITE_CARREGAR_PRODUCAO_DIA",
        "DESATIVAR_CONTRATO",
        "VALOR_UNITARIO"}},
      {"zenda_ven.item_pedido_lote",
       {"ID_ITEM_PEDIDO_LOTE"},
       {"SEQUENCIAL_ITEM_PEDIDO", "NUMERO_CAIXA"}},
      {"zenda_pec.carcaca_pesagem", {"ID_CARCACA_PESAGEM"}, {"PESO1", "PESO2"}},
      {"zenda_ven.layout_exp",
       {"ID_LAYOUT_EXP"},
       {"SQL", "LAYOUT_ETIQUETA", "LAYOUT_ETIQUETA_300DPI", "LAYOUT_ETIQUETA_600DPI", "ATIVO",
        "NOVO_LAYOUT"}},
      {"zenda_fis.empresa", {"CODIGO_EMPRESA"}, {"RAZAO_SOCIAL", "NOME_FANTASIA"}},
      {"zenda.notificacao",
       {"ID_NOTIFICACAO"},
       {"ID_PROCESSO_NOTIFICACAO", "DATA_CRIACAO", "USUARIO_CRIACAO", "TIPO", "TABELA", "CHAVE",
        "REMETENTE", "DESTINATARIO", "ASSUNTO", "MENSAGEM", "ENVIADO", "DATA_ENVIO", "MSG_ERRO",
        "TIPO_MINE", "CODIGO_EMPRESA", "TENTATIVA", "NOTIFICACAO_EXPIRADA", "PRIORIDADE"}},
      {"zenda.notificacao_anexo",
       {"ID_NOTIFICACAO_ANEXO"},
       {"ID_NOTIFICACAO", "ANEXO", "NOME_ARQUIVO"}},
  };
  test_support::TestDatabase database;
  auto c = database.connect();
  for (const auto& t : tables) {
    std::set<std::string> present;
    for (const db::Column& column : c->table_columns(t.table)) present.insert(column.name);
    // Each key and column is checked on its own, so a failure names the missing table.column.
    for (const char* column : t.key) EXPECT_TRUE(present.count(column)) << t.table << "." << column;
    for (const char* column : t.columns)
      EXPECT_TRUE(present.count(column)) << t.table << "." << column;
    const std::vector<std::string> key = c->primary_key(t.table);
    // The whole primary key is then compared as an ordered list, so an extra or reordered key
    // column fails too.
    EXPECT_EQ(key, std::vector<std::string>(t.key.begin(), t.key.end())) << t.table;
  }
  // Written under their query names only: a change set that touches them is
  // refused by the database, as on the plant's own.
  std::set<std::string> carcass;
  for (const db::Column& column : c->table_columns("zenda_pec.registro_abate"))
    carcass.insert(column.name);
  // The carcass table must carry neither name as a column.
  EXPECT_FALSE(carcass.count("ID_DESTINO"));
  EXPECT_FALSE(carcass.count("REGISTRO_ABATE_CLASS"));
  // Sequences the modules draw ids from must exist in the test plant database, including the two
  // for notifications that the demo build does not advance.
  for (const char* sequence :
       {"zenda_pcp.sq_lote_entrada", "zenda_pcp.sq_pallet", "zenda_pcp.sq_numero_caixa",
        "zenda.sq_notificacao", "zenda.sq_notificacao_anexo"})
    EXPECT_TRUE(c->sequence_exists(sequence)) << sequence;
}

}  // namespace
