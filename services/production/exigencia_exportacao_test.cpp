// Export eligibility of quarters: TProducao's check over HTTP, rule by rule,
// and the shipping variant of the same rules called directly.
#include "services/production/exigencia_exportacao.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "frame/error.h"
#include "services/registry.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

// A lone double quote, spliced into the expected messages so the quoted words in them read as in
// the service's text without escaping.
const std::string kQ = "\"";

// One HTTP case: the setup SQL runs on a freshly seeded database, the path is appended to the
// service URL, and the name labels failures through SCOPED_TRACE.
struct Caso {
  const char* name;
  const char* setup;  // SQL run on the floor of cases/seed.sql first
  const char* path;   // codigo_empresa/id_lote_entrada/id_ordem_producao
  // Compared exactly, including the \r separators and spacing of the service's message, against
  // the "error" member of a 500 reply.
  std::string error;  // empty: the quarter is eligible
};

// Gives each test its own seeded database; the HTTP test below also builds a separate database per
// case so that one case's setup SQL cannot reach the next.
class ExigenciaExportacao : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs the shared seed before the test body, so both direct calls and servers built from
    // config() see the same starting rows.
    test_support::run_sql(*database.connect(),
                          test_support::read_seed_file("services/production/cases/seed.sql"));
  }
  // Server settings in INI form that point the test alias at this fixture's database file; the
  // per-case servers below build the same text for their own databases.
  std::string config() const {
    return "[Server]\nDatabase=" + std::string(test_support::kTestAlias) + "\n[Databases]\n" +
           test_support::kTestAlias + "=" + database.path() + "\n";
  }
  test_support::TestDatabase database;
};

// Cases are listed roughly in the order the rules run: since validation stops at the first failing
// rule, each case changes the seed only enough to make one rule fail or pass.
TEST_F(ExigenciaExportacao, EachRuleInTurnOverHttp) {
  // Paths starting with company 2 run with an EU-enabled plant and company 9 with none, as the
  // verifica_habilitado_ue checks in the next test show; the pH rule cases use this to contrast
  // company 2 with company 1.
  const std::vector<Caso> casos = {
      {"eligible-without-requirements", "", "1/500/400", ""},
      {"M1-no-quarter", "", "1/501/400",
       "A etiqueta lida não foi gerada pela pesagem de Quarteio!\rNão é possível obter dados "
       "necessários para validação de exigências do destino informado no Item do Pedido !\rEsta "
       "etiqueta não pode ser expedida!"},
      {"M2-lot-disqualified", "INSERT INTO zenda_pec.lote_abate_desclassificado VALUES (1, 40)",
       "1/500/400",
       "Operação não permitida!\rEsta carcaça pertence a um lote desclassificado para o Mercado "
       "de Destino UE!"},
      {"M3-no-origin", "DELETE FROM zenda_pec.destino_abate_procedencia", "1/500/400",
       "Não está parametrizado as procedências do Mercado Destino Informado no Item deste "
       "Pedido.\rAcesse o cadastro de " +
           kQ + "Destino Abate" + kQ + " e informe as procedências permitidas!!!"},
      {"M4-origin-refused", "UPDATE zenda_pec.destino_abate_procedencia SET PERMITIR = 0",
       "1/500/400",
       "O Mercado Destino " + kQ + "UE" + kQ +
           " - União Europeia da O.V. não permite carcaça habilitada para " + kQ + "HAB" + kQ +
           " - Habilitado"},
      {"M5-chile-classification",
       "UPDATE zenda_pec.destino_abate_procedencia SET EXIGE_CLASSIFICACAO_CHILE = 1,"
       " CLASSIFICACOES_PERMITIDAS = 'U;W'",
       "1/500/400",
       "O Mercado destino " + kQ + "União Europeia da OV não permite a Classificação Chile " + kQ +
           "V" + kQ},
      {"chile-classification-allowed",
       "UPDATE zenda_pec.destino_abate_procedencia SET EXIGE_CLASSIFICACAO_CHILE = 1", "1/500/400",
       ""},
      {"M6-eu-plant-ph-out-of-bounds", "UPDATE zenda_pec.destino_abate SET PH = 1", "2/500/400",
       "Esta carcaça não está classificada por PH!\rPH Carcaça = 6,1\rPH Mercado Destino = 5,4 e "
       "5,8"},
      {"eu-plant-without-readings-passes",
       "UPDATE zenda_pec.destino_abate SET PH = 1;"
       " DELETE FROM zenda_pec.historico_abertura_camara_item",
       "2/500/400", ""},
      {"M7-model-B-not-EX",
       "UPDATE zenda_pec.destino_abate SET PH = 1, MODELO_RASTREABILIDADE = 'B';"
       " UPDATE zenda_pec.historico_abertura_camara_item SET RESULTADO_CLASSIFICACAO = 'NE'",
       "1/500/400",
       "Esta carcaça não está classificada como " + kQ + "EX" + kQ +
           " - Exportável na Digitação de PH. \rE o destino informado no Item do Pedido exige que "
           "o PH seja verificado.!!"},
      {"M8-model-N-NE",
       "UPDATE zenda_pec.destino_abate SET PH = 1, MODELO_RASTREABILIDADE = 'N';"
       " UPDATE zenda_pec.historico_abertura_camara_item SET RESULTADO_CLASSIFICACAO = 'NE'",
       "1/500/400",
       "Esta carcaça não está classificada como " + kQ + "EX" + kQ + " ou " + kQ + "NR" + kQ +
           " - Exportável ou Não Exportável na Digitação de PH. \rE o destino informado no Item do "
           "Pedido exige que o PH seja verificado.!!"},
      {"model-N-EX-passes",
       "UPDATE zenda_pec.destino_abate SET PH = 1, MODELO_RASTREABILIDADE = 'N'", "1/500/400", ""},
      {"M9-not-matured",
       "UPDATE zenda_pec.destino_abate SET TEMPO_MATURACAO = 1;"
       " UPDATE zenda_pec.historico_abertura_camara SET MATURACAO = 0",
       "1/500/400",
       "A Carcaça pertence a uma Câmara que NÃO está marcada como Maturada na Digitação de "
       "PH!!\rE o destino informado no Item do Pedido exige o tempo de maturação!"},
      {"M10-matured-too-short", "UPDATE zenda_pec.destino_abate SET TEMPO_MATURACAO = 1",
       "1/500/400",
       "A quantidade de tempo de maturação - 24 hora(s) -  é maior que o intervalo entre o "
       "fechamento e a abertura da câmara (1 - Resfriamento 01) - 20 hora(s) -. \rE o destino "
       "informado no Item do Pedido exige que seja maior ou igual.!!"},
      {"M11-chronology", "UPDATE zenda_pec.destino_abate SET EXIGENCIA_CRONOLOGIA = 1", "1/500/400",
       "Esta carcaça possui uma cronologia(24 - 36) não válida para o Destino informado no Item "
       "do Pedido que prevê Cronologia de " +
           kQ + "0 à 30" + kQ +
           ". \rO destino informado no Item do Pedido exige que a Cronologia seja válida!!"},
      {"M12-anomalies",
       "UPDATE zenda_pec.destino_abate SET CLASSIFICADO_ABATE = 1;"
       " INSERT INTO zenda_pec.destino_abate_motivo VALUES (40, 'HEMATOMA', 1);"
       " INSERT INTO zenda_pec.destino_abate_motivo VALUES (40, 'ABSCESSO', 1);"
       " INSERT INTO zenda_pec.destino_abate_motivo VALUES (40, 'CONTUSAO', 0);"
       " INSERT INTO zenda_pec.historico_anomalia (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE,"
       " MOTIVO_DESCLASSIFICACAO) VALUES (1, 1, 'HEMATOMA');"
       " INSERT INTO zenda_pec.historico_anomalia (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE,"
       " MOTIVO_DESCLASSIFICACAO) VALUES (2, 1, 'ABSCESSO');"
       " INSERT INTO zenda_pec.historico_anomalia (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE,"
       " MOTIVO_DESCLASSIFICACAO) VALUES (3, 1, 'CONTUSAO')",
       "1/500/400",
       "Esta carcaça foi desclassificada para o Mercado Destino " + kQ + "UE" + kQ +
           " !\rMotivos: ABSCESSO, HEMATOMA"},
      {"anomalies-not-examined-off-eu",
       "INSERT INTO zenda_pec.destino_abate_motivo VALUES (40, 'HEMATOMA', 1);"
       " INSERT INTO zenda_pec.historico_anomalia (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE,"
       " MOTIVO_DESCLASSIFICACAO) VALUES (1, 1, 'HEMATOMA')",
       "1/500/400", ""},
      // A second item sold to China: the bounds are the highest minimum and
      // the lowest maximum of the two (5.4 and 5.8 matured from 40 alone,
      // since China's are wider); with 40 not asking for pH, China's alone.
      // The aggregated row names the highest destination (42) for the
      // origin check.
      {"two-destinations-strictest-bounds",
       "UPDATE zenda_pec.destino_abate SET PH = 1 WHERE ID_DESTINO_ABATE = 40;"
       " INSERT INTO zenda_pcp.item_tabela_pcp (ID_ITEM_TABELA_PCP, ID_TABELA_PCP,"
       " SEQUENCIAL_PRODUTO, ID_ORDEM_VENDA) VALUES (4001, 400, 13, 42);"
       " INSERT INTO zenda_pec.destino_abate_procedencia VALUES (42, 41, 1, 0, NULL)",
       "2/500/400",
       "Esta carcaça não está classificada por PH!\rPH Carcaça = 6,1\rPH Mercado Destino = 5,4 e "
       "5,8"},
      {"two-destinations-one-without-ph",
       "INSERT INTO zenda_pcp.item_tabela_pcp (ID_ITEM_TABELA_PCP, ID_TABELA_PCP,"
       " SEQUENCIAL_PRODUTO, ID_ORDEM_VENDA) VALUES (4001, 400, 13, 42);"
       " INSERT INTO zenda_pec.destino_abate_procedencia VALUES (42, 41, 1, 0, NULL)",
       "2/500/400", ""},
      {"unknown-company-is-not-eu", "UPDATE zenda_pec.destino_abate SET PH = 1", "9/500/400", ""},
      {"unreadable-quarter", "", "1/x500/400", "'x500' is not a valid integer value"},
  };
  // Each case gets a new database, seed, setup and server, so a case's result depends only on the
  // seed plus its own setup.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.name);
    test_support::TestDatabase db;
    auto conn = db.connect();
    test_support::run_sql(*conn,
                          test_support::read_seed_file("services/production/cases/seed.sql"));
    // An empty setup string is skipped rather than sent as an empty SQL batch.
    if (*c.setup) test_support::run_sql(*conn, c.setup);
    // Same settings text as config(), but naming this case's database rather than the fixture's.
    test_support::TestServer server{
        services::registry(), "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                  "\n[Databases]\n" + test_support::kTestAlias + "=" + db.path() +
                                  "\n"};
    auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
    // The path is company/quarter/order, so "1/x500/400" reaches the service with a quarter that
    // is not a number.
    const auto r = client->Get(
        ("/datasnap/rest/TProducao/validarExigenciaExportacaoQuartos/" + std::string(c.path))
            .c_str());
    // ASSERT returns from the whole test, so a missing reply stops all later cases as well.
    ASSERT_TRUE(r);
    // Parsed without exceptions, so a reply that is not JSON does not throw at this point.
    const auto body = nlohmann::json::parse(r->body, nullptr, false);
    if (c.error.empty()) {
      // The body is printed on failure so an unexpected refusal shows its message.
      EXPECT_EQ(r->status, 200) << r->body;
    } else {
      EXPECT_EQ(r->status, 500);
      // A refusal must come as status 500 with the message under "error"; value() yields "" when
      // the member is absent, which fails the comparison.
      EXPECT_EQ(body.value("error", std::string()), c.error);
    }
  }
}

// Checks the two helper endpoints that the validation relies on: the plant flag per company and
// the business system's verdict on a lot.
TEST_F(ExigenciaExportacao, PlantFlagAndLotVerdict) {
  auto conn = database.connect();
  // Disqualifies lot 1 for destination 40 before the server starts, so the verdict below has a row
  // to find.
  test_support::run_sql(*conn, "INSERT INTO zenda_pec.lote_abate_desclassificado VALUES (1, 40)");
  test_support::TestServer server{services::registry(), config()};
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  // Fetches an endpoint and returns its "result" member; with no reply it returns a null JSON
  // value, so the comparison fails instead of the test crashing.
  const auto result = [&](const std::string& path) {
    const auto r = client->Get(("/datasnap/rest/TProducao/" + path).c_str());
    EXPECT_TRUE(r && r->status == 200) << path << (r ? r->body : "");
    return r ? nlohmann::json::parse(r->body)["result"] : nlohmann::json();
  };
  // Company 2 has parameters marking an EU plant, company 1 has parameters without it, and company
  // 9 has none at all, which also reads as false.
  EXPECT_EQ(result("verifica_habilitado_ue/2"), nlohmann::json::parse("[true]"));
  EXPECT_EQ(result("verifica_habilitado_ue/1"), nlohmann::json::parse("[false]"));
  EXPECT_EQ(result("verifica_habilitado_ue/9"), nlohmann::json::parse("[false]"));
  // The verdict is the sigla of the destination the lot was disqualified for, and "" for a
  // destination with no such row.
  EXPECT_EQ(result("DesclassificaDestinoLote/1/40"), nlohmann::json::parse("[\"UE\"]"));
  EXPECT_EQ(result("DesclassificaDestinoLote/1/41"), nlohmann::json::parse("[\"\"]"));
}

// Shipping hands the destination's own limits (an unset one is 0, so every
// reading above it fails) and words the Chile refusal as a traceability code.
TEST_F(ExigenciaExportacao, ShippingVariantOfTheRules) {
  // Calls validar directly with the shipping variant; no server is involved, and the connection
  // sees the fixture's seed.
  auto conn = database.connect();
  services::exportacao::Destino d;
  d.id_destino_abate = 40;
  d.sigla = "UE";
  d.descricao = "União Europeia";
  // The accepted-origin lookup is bound to the text "40", and the Chile refusal is worded as a
  // traceability code.
  services::exportacao::Variante v{.destino_procedencia = "40", .chile_como_sigla = true};
  // Default regional settings; the expected pH message below shows decimals written with a comma.
  const frame::RegionalSettings regional;
  // Returns "" when validar returns and the message of a frame::Error otherwise; any other
  // exception escapes and fails the test.
  const auto falha = [&](const services::exportacao::Destino& destino) -> std::string {
    try {
      // The plant is passed as EU-enabled, and the quarter is the seeded 500.
      services::exportacao::validar(*conn, destino, true, "500", v, regional);
      return "";
    } catch (const frame::Error& e) {
      return e.message();
    }
  };
  // Every requirement field of d is 0, so no reading-based rule applies and the quarter passes.
  EXPECT_EQ(falha(d), "");

  // Requires the Chile classification and allows only U; the quarter's V is refused.
  test_support::run_sql(*conn,
                        "UPDATE zenda_pec.destino_abate_procedencia SET "
                        "EXIGE_CLASSIFICACAO_CHILE = 1, CLASSIFICACOES_PERMITIDAS = 'U'");
  // Same rule as case M5 over HTTP, but worded as a sigla with "(Rastreabilidade Chile)" because
  // chile_como_sigla is set.
  EXPECT_EQ(falha(d), "O Mercado destino " + kQ + "União Europeia da OV não permite sigla " + kQ +
                          "V (Rastreabilidade Chile)" + kQ);
  // Switches the Chile requirement off again; the rules stop at the first failure, so the pH rule
  // below is only reached once this one passes.
  test_support::run_sql(*conn,
                        "UPDATE zenda_pec.destino_abate_procedencia SET "
                        "EXIGE_CLASSIFICACAO_CHILE = 0");

  // pH is required with both matured bounds left at 0, so the reading of 5,6 lies above the
  // maximum of 0 and the message reports bounds of 0 e 0.
  services::exportacao::Destino sem_limite = d;
  sem_limite.ph = 1;
  sem_limite.minimo_ph_maturado = 0;
  sem_limite.maximo_ph_maturado = 0;
  EXPECT_EQ(falha(sem_limite),
            "Esta carcaça não está classificada por PH!\rPH Carcaça = 5,6\rPH Mercado Destino = "
            "0 e 0");
}

}  // namespace
