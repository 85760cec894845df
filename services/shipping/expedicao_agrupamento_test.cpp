// Grouped lots, incomplete boxes and printer graphics over HTTP, with the
// database state a case file cannot show: the lots a grouping leaves, what a
// refused grouping keeps, the completed box and its replication switch, the
// graphics jobs a label printer receives and their log.
#include <chrono>

#include "services/shipping/expedicao_test_fixture.h"
#include "tests/support/cups_daemon.h"

namespace {

using db::Value;
using expedicao_test::decoded_reason;

constexpr const char* kSeed = "services/shipping/cases/carregamento/seed.sql";
const std::string kPesoInvalido = "Peso informado inválido para os lotes selecionados!";

class AgrupamentoTest : public expedicao_test::ExpedicaoTest {
 protected:
  explicit AgrupamentoTest(const std::string& extra_config = "")
      : ExpedicaoTest(kSeed, extra_config) {}

  // The error text of a call; "" when it answered 200.
  std::string falha(const std::string& path) {
    auto r = get(path);
    if (!r) return "no answer";
    if (r->status == 200) return "";
    return nlohmann::json::parse(r->body)["error"].get<std::string>();
  }
  std::vector<double> numeros(const std::string& query) {
    std::vector<double> out;
    for (const auto& row : rows(query)) out.push_back(row.at(0).as_double());
    return out;
  }
  // Three lots of product 101 for one case: ids base+1.., lot number `lote`.
  void lotes(int base, const std::string& lote, const std::vector<double>& pesos) {
    std::string script;
    for (std::size_t i = 0; i < pesos.size(); ++i)
      script +=
          "INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, "
          "SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, ID_PALLET, CANCELADO, EXPEDIDO, "
          "PESO, QUANTIDADE, NUMERO_LOTE, DATA_PRODUCAO) VALUES (" +
          std::to_string(base + 1 + static_cast<int>(i)) + ", 'G" +
          std::to_string(base + 1 + static_cast<int>(i)) + "', 101, 20, 0, 0, 0, " +
          std::to_string(pesos[i]) + ", 1, '" + lote + "', TRUNC(SYSDATE));";
    sql(script);
  }
};

struct Agrupamento {
  const char* nome;
  std::vector<double> pesos;
  const char* peso;           // W as the terminal sends it
  const char* quantidade;     // Q
  std::vector<double> novos;  // weights of the lots made, in order; empty: refused
  std::string erro;
};

// The picked lots are replaced by one lot of exactly the weight to ship and
// one with the rest, in exact thousandths; a weight or quantity outside the
// lots' total is refused and every lot stays.
TEST_F(AgrupamentoTest, GroupingSplitsExactlyOrRefusesAndKeepsTheLots) {
  const std::vector<Agrupamento> casos = {
      {"10+12+8 at 20", {10, 12, 8}, "20", "2", {20, 10}, ""},
      {"W = total", {10, 12, 8}, "30", "3", {30}, ""},
      {"W = 0", {10, 12, 8}, "0", "0", {0, 30}, ""},
      {"30.3 at 20.1", {10.1, 10.1, 10.1}, "20.1", "2", {20.1, 10.2}, ""},
      {"W above the total", {10, 12, 8}, "30.001", "2", {}, kPesoInvalido},
      {"W below 0", {10, 12, 8}, "-1", "0", {}, kPesoInvalido},
      {"Q above the total", {10, 12, 8}, "20", "4", {}, kPesoInvalido},
  };
  int base = 9000;
  for (const auto& c : casos) {
    base += 10;
    const std::string lote = "G" + std::to_string(base);
    lotes(base, lote, c.pesos);
    sql("INSERT INTO zenda_ven.conta_corrente_produto (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA,"
        " SEQUENCIAL_PRODUTO, ID_LOTE_ENTRADA, QUANTIDADE, QUANTIDADE2, HISTORICO) VALUES (" +
        std::to_string(base) + ", 1, 101, " + std::to_string(base + 3) + ", 8, 1, 'X');");
    const std::string lista = std::to_string(base + 1) + "%2C" + std::to_string(base + 2) + "%2C" +
                              std::to_string(base + 3);
    EXPECT_EQ(
        falha("inserirLoteAgrupado/" + lista + "/EL/0/" + c.peso + "/" + c.quantidade + "/false"),
        c.erro)
        << c.nome;
    const std::string feitos = "SELECT PESO FROM zenda_pcp.lote_entrada WHERE NUMERO_LOTE = '" +
                               lote + "' ORDER BY ID_LOTE_ENTRADA";
    if (c.erro.empty()) {
      EXPECT_EQ(numeros(feitos), c.novos) << c.nome;
      EXPECT_EQ(numeros("SELECT cc.QUANTIDADE FROM zenda_ven.conta_corrente_produto cc,"
                        " zenda_pcp.lote_entrada le WHERE le.ID_LOTE_ENTRADA = cc.ID_LOTE_ENTRADA"
                        " AND le.NUMERO_LOTE = '" +
                        lote + "' AND cc.HISTORICO = le.NUMERO_CAIXA ORDER BY 1 DESC"),
                [&] {
                  auto v = c.novos;
                  std::sort(v.rbegin(), v.rend());
                  return v;
                }())
          << c.nome;
    } else {
      EXPECT_EQ(numeros(feitos), c.pesos) << c.nome;
    }
  }
}

// The list of lots is only identifiers, bound one by one; lots that are not
// found leave nothing changed.
TEST_F(AgrupamentoTest, ListOfLotsIsCheckedAndBound) {
  EXPECT_EQ(falha("inserirLoteAgrupado/5001%2C5002)%20OR%20(1=1/EL/0/20/1/false"),
            "Lista de lotes inválida!");
  EXPECT_EQ(falha("inserirLoteAgrupado/5001%2C%2C5002/EL/0/20/1/false"),
            "Lista de lotes inválida!");
  EXPECT_EQ(falha("inserirLoteAgrupado/1%2C2/EL/0/0/0/false"), "Falha na geração da nova pesagem!");
  // Production lots are grouped through their production order only.
  EXPECT_EQ(falha("inserirLoteAgrupado/5001%2C5002/OP/0/20/1/false"),
            "Falha na geração da nova pesagem!");
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA IN "
                  "(5001, 5002)"),
            2);
}

// Received lots make new receiving items (the database makes their stock
// lots); production lots take their box numbers from the order's line; a
// pallet can be dismantled in the same call.
TEST_F(AgrupamentoTest, ReceivedAndProductionLotsAndDismantling) {
  auto r = get("inserirLoteAgrupado/801%2C802/RP/0/20/2/false");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.item_recepcao_produto"
                  " WHERE ID_ITEM_RECEPCAO_PRODUTO IN (801, 802)"),
            0);
  EXPECT_EQ(numeros("SELECT le.PESO FROM zenda_pcp.lote_entrada le,"
                    " zenda_ven.item_recepcao_produto it"
                    " WHERE le.ID_ITEM_RECEPCAO_PRODUTO = it.ID_ITEM_RECEPCAO_PRODUTO"
                    " AND it.ID_RECEPCAO_PRODUTO = 1 ORDER BY le.ID_LOTE_ENTRADA"),
            (std::vector<double>{16, 20, 6.5}));

  sql("INSERT INTO zenda_pcp.tabela_pcp (ID_TABELA_PCP, DESCRICAO, CODIGO_EMPRESA, "
      "ID_LINHA_PRODUCAO) VALUES (9, 'OP', 1, 3);"
      "UPDATE zenda_pcp.lote_entrada SET ID_TABELA_PCP = 9 WHERE ID_LOTE_ENTRADA IN (5001, 5002);");
  EXPECT_EQ(falha("inserirLoteAgrupado/5001%2C5002/OP/0/40/2/false"), "");
  EXPECT_EQ(numeros("SELECT PESO FROM zenda_pcp.lote_entrada WHERE ID_TABELA_PCP = 9"),
            (std::vector<double>{40}));

  EXPECT_EQ(falha("inserirLoteAgrupado/5007/EP/77/21/1/true"), "");
  EXPECT_EQ(rows("SELECT SITUACAO FROM zenda_pcp.pallet WHERE ID_PALLET = 77"),
            (std::vector<std::vector<Value>>{{"E"}}));
}

// Completing a box stamps (or clears) the lot's update mark; replication
// mode is off afterwards, also when the update fails, and a failed update
// leaves the item as it was.
TEST_F(AgrupamentoTest, CompletingABoxInOneTransactionWithReplicationOff) {
  EXPECT_EQ(falha("atualizarLoteEntradaIncompleta/801/12.8/1/1/30%2F11%2F2026/30%2F01%2F2027/"),
            "");
  EXPECT_EQ(rows("SELECT PESO, INCOMPLETA, DATA_ABATE FROM zenda_ven.item_recepcao_produto"
                 " WHERE ID_ITEM_RECEPCAO_PRODUTO = 801"),
            (std::vector<std::vector<Value>>{{12.8, 1, Value()}}));
  EXPECT_EQ(rows("SELECT PESO, USER_ATUALIZACAO FROM zenda_pcp.lote_entrada"
                 " WHERE ID_LOTE_ENTRADA = 801"),
            (std::vector<std::vector<Value>>{{12.8, "TARVOS"}}));
  EXPECT_EQ(falha("atualizarLoteEntradaIncompleta/801/12.9/1/0/30%2F11%2F2026/30%2F01%2F2027/"
                  "28%2F11%2F2026"),
            "");
  EXPECT_EQ(rows("SELECT PESO, DATA_ATUALIZACAO, USER_ATUALIZACAO FROM zenda_pcp.lote_entrada"
                 " WHERE ID_LOTE_ENTRADA = 801"),
            (std::vector<std::vector<Value>>{{12.9, Value(), Value()}}));
  EXPECT_EQ(count("SELECT ATIVO FROM zenda.replicacao"), 0);

  EXPECT_EQ(falha("atualizarLoteEntradaIncompleta/801/13/1/0/31%2F02%2F2026/30%2F01%2F2027/"),
            "'31/02/2026' is not a valid date");
  sql("DROP TABLE zenda_pcp.lote_entrada;");
  EXPECT_NE(falha("atualizarLoteEntradaIncompleta/801/13/1/1/30%2F11%2F2026/30%2F01%2F2027/"), "");
  EXPECT_EQ(count("SELECT ATIVO FROM zenda.replicacao"), 0);
  EXPECT_EQ(numeros("SELECT PESO FROM zenda_ven.item_recepcao_produto"
                    " WHERE ID_ITEM_RECEPCAO_PRODUTO = 801"),
            (std::vector<double>{12.9}));
}

// A private CUPS with a label printer, up before the server that prints on it.
struct ImpressoraDeTeste {
  test_support::CupsDaemon cups;
  test_support::FakeLabelPrinter zebra;
};

class GraficosTest : protected ImpressoraDeTeste, public AgrupamentoTest {
 protected:
  GraficosTest() : AgrupamentoTest("[Printing]\nCupsServer=" + cups.socket_path() + "\n") {}
};

// Each file of each package goes to the printer as a job of its own and is
// logged, the printer's name cut to 60 characters in the log only; the
// reading log takes the terminal's read.
TEST_F(GraficosTest, GraphicsPackagesPrintFileByFileAndAreLogged) {
  const std::string fila = "Zebra_doca_expedicao_" + std::string(50, 'x');
  cups.add_queue(fila, zebra.uri());
  EXPECT_EQ(falha("setEtiquetaGRF/1%2C2/" + fila + "/DOCA01"), "");
  const auto jobs = zebra.wait_for_jobs(2, std::chrono::seconds(20));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].rfind("~DGR:LOGO.GRF,4,1,FF00FF00", 0), 0u);
  EXPECT_EQ(jobs[1].rfind("~DGR:SIF.GRF,2,1,AA55", 0), 0u);
  EXPECT_EQ(rows("SELECT ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO, USUARIO_IMPRESSAO,"
                 " ESTACAO_TRABALHO, PORTA_IMPRESSAO FROM zenda_pcp.arquivos_grf_impressao"
                 " ORDER BY 1"),
            (std::vector<std::vector<Value>>{
                {11, "Logotipos", "LOGO.GRF", "TARVOS", "DOCA01", fila.substr(0, 60)},
                {12, "Logotipos", "SIF.GRF", "TARVOS", "DOCA01", fila.substr(0, 60)}}));

  EXPECT_EQ(falha("SetLogEtiqueta/801/000000000801/DOCA01/EXPEDICAO"), "");
  EXPECT_EQ(
      rows("SELECT USUARIO, TERMINAL, CODBAR, CHAVE, PROCESSO"
           " FROM zenda.log_leitura_etiqueta"),
      (std::vector<std::vector<Value>>{{"TARVOS", "DOCA01", "000000000801", "801", "EXPEDICAO"}}));
}

class SemImpressoraTest : public AgrupamentoTest {
 protected:
  SemImpressoraTest() : AgrupamentoTest("[Printing]\nCupsServer=/nonexistent/cups.sock\n") {}
};

// A printer that cannot be reached: the status line carries the message and
// nothing is logged.
TEST_F(SemImpressoraTest, APrintFailureIsMarkedAndLogsNothing) {
  auto r = get("setEtiquetaGRF/1/Zebra/DOCA01");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(decoded_reason(r->reason), "Problemas ao abrir a porta da impressora !");
  EXPECT_EQ(nlohmann::json::parse(r->body)["error"], "Problemas ao abrir a porta da impressora !");
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_pcp.arquivos_grf_impressao"), 0);
}

}  // namespace
