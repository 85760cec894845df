// Closing and reversing over HTTP where a case file cannot say it: a database
// that refuses the delete, and what a refused close leaves in the database.
#include "services/shipping/expedicao_test_fixture.h"

namespace {

using db::Value;

// The business system refuses to delete an item whose box went on.
const std::map<std::string, std::string> kRefusesDelete = {
    {"zenda_ven/tg_teste_item_travado.sql",
     "CREATE TRIGGER zenda_ven.tg_teste_item_travado BEFORE DELETE ON "
     "zenda_ven.item_recepcao_produto WHEN OLD.NUMERO_CAIXA = 'TRAVADA' BEGIN "
     "SELECT RAISE(ABORT, 'ORA-02292: integrity constraint violated - child record found'); "
     "END;"},
};

// The consumption undone for the reversal stays booked when the item cannot
// be deleted: both steps stand or fall together.
TEST(ExpedicaoEstorno, AFailedDeleteKeepsTheConsumptionBooked) {
  test_support::TestDatabase database{kRefusesDelete};
  auto conn = database.connect();
  test_support::run_sql(*conn, test_support::read_seed_file("services/shipping/cases/seed.sql"));
  test_support::run_sql(
      *conn,
      "INSERT INTO zenda_ven.item_recepcao_produto (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
      " SEQUENCIAL_PRODUTO, NUMERO_CAIXA) VALUES (851, 2, 101, 'TRAVADA');"
      "UPDATE zenda_pcp.lote_entrada SET ID_TABELA_PCP = 123, EXPEDIDO = 1"
      " WHERE ID_ITEM_RECEPCAO_PRODUTO = 851");
  test_support::TestServer server{services::registry(),
                                  "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                      "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                      database.path() + "\n"};
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  auto r = client->Get("/datasnap/rest/TExpedicao/setEstornarRecebimento/C/1/851");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(r->body.find("ORA-02292"), std::string::npos) << r->body;
  EXPECT_EQ(database.connect()
                ->query("SELECT ID_TABELA_PCP, EXPEDIDO FROM zenda_pcp.lote_entrada"
                        " WHERE ID_ITEM_RECEPCAO_PRODUTO = 851")
                .rows,
            (std::vector<std::vector<Value>>{{123, 1}}));

  // Without the refusal the same reversal undoes both.
  test_support::run_sql(*database.connect(),
                        "UPDATE zenda_ven.item_recepcao_produto SET NUMERO_CAIXA = 'LIVRE'"
                        " WHERE ID_ITEM_RECEPCAO_PRODUTO = 851");
  r = client->Get("/datasnap/rest/TExpedicao/setEstornarRecebimento/C/1/851");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(database.connect()
                ->query("SELECT COUNT(*) FROM zenda_pcp.lote_entrada"
                        " WHERE ID_ITEM_RECEPCAO_PRODUTO = 851")
                .rows,
            (std::vector<std::vector<Value>>{{0}}));
}

// A refused close keeps the label history it rebuilt: the pending labels stay
// listed for the operator to justify.
using ExpedicaoOrdens = expedicao_test::ExpedicaoTest;

TEST_F(ExpedicaoOrdens, ARefusedCloseKeepsTheRebuiltLabelHistory) {
  auto r = get("setEncerrarRecebimento/1/R");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(rows("SELECT NUMERO_CAIXA FROM zenda_ven.historico_recepcao_produto"
                 " WHERE ID_RECEPCAO_PRODUTO = 1 AND JUSTIFICADO = 0 ORDER BY 1"),
            (std::vector<std::vector<Value>>{{"000000000101"},
                                             {"000000000201"},
                                             {"000000000301"},
                                             {"000000000401"},
                                             {"000000000501"}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.recepcao_produto"
                  " WHERE ID_RECEPCAO_PRODUTO = 1 AND DATA_ENCERRAMENTO IS NOT NULL"),
            0);
}

}  // namespace
