// TProducao's "tPallet" change set over HTTP: a production pallet edited by
// a terminal changes its own row and nothing else, whatever the command
// columns say.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

// Each test gets a fresh TestDatabase, a server whose ini text names it under kTestAlias, and a
// client logged in as the test user. Members are built in declaration order, so database exists
// before server reads database.path(), and server exists before client is made from it.
class ProducaoPallet : public ::testing::Test {
 protected:
  // Seeding runs in the constructor body, after every member is built, so the seed rows are in
  // place before any request the test body sends.
  ProducaoPallet() {
    test_support::run_sql(*database.connect(),
                          test_support::read_seed_file("services/production/cases/seed.sql"));
  }

  // Reads the pallet through the public GetPallet route and decodes element 0 of "result" as a
  // table list with default codec limits. A failed request or a missing tPallet table records a
  // non-fatal failure and returns an empty Table, so a caller's ASSERT on the row count ends the
  // test.
  frame::Table pallet(std::int64_t id) {
    const auto r = client->Get("/datasnap/rest/TProducao/GetPallet/" + std::to_string(id));
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "");
    if (!r || r->status != 200) return {};
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, "tPallet");
    EXPECT_NE(t, nullptr);
    return t ? *t : frame::Table{};
  }

  // Returns the first column of the first row as text, or "" when there is no row or that value is
  // NULL, so the two cases compare equal.
  std::string scalar(const std::string& sql) {
    const auto rs = database.connect()->query(sql);
    return rs.rows.empty() || rs.rows[0][0].is_null() ? "" : rs.rows[0][0].as_text();
  }

  test_support::TestDatabase database;
  test_support::TestServer server{services::registry(),
                                  "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                      "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                      database.path() + "\n"};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
};

TEST_F(ProducaoPallet, ABreakUpOrCloseCommandOnlyWritesThePalletsOwnRow) {
  frame::Table changes = pallet(7101);
  ASSERT_EQ(changes.rows.size(), 1u);
  // The row is marked Modified with original and current both copied from the fetched row; set()
  // edits only current, so the five fields below are the only differences between them.
  frame::Row row{frame::RowState::Modified, changes.rows[0].current, changes.rows[0].current};
  // A fatal ASSERT inside this lambda leaves only the lambda, so an unknown field name fails the
  // test but the steps after it still run.
  const auto set = [&](const char* field, db::Value value) {
    const int i = changes.field_index(field);
    ASSERT_GE(i, 0) << field;
    row.current[static_cast<std::size_t>(i)] = std::move(value);
  };
  set("DESMONTAR", db::Value(1));
  set("ENCERRAR_PALLET", db::Value(1));
  set("SITUACAO", db::Value("C"));
  set("TARA_PALLET", db::Value(22.5));
  set("PRODUTO_DESCRICAO", db::Value("nunca gravado"));
  // The fetched field list is kept, but the rows are replaced by the single edited row, and
  // changes lists index 0 as its one changed row.
  changes.rows = {row};
  changes.changes = {0};
  // Snapshot of every lote_entrada row as id:pallet:cancelled, joined by spaces in id order, with
  // NULLs shown as 0; it is compared again after the post to show that no box moved or was
  // cancelled.
  const std::string lotes_antes = scalar(
      "SELECT LISTAGG(ID_LOTE_ENTRADA || ':' || NVL(ID_PALLET, 0) || ':' || NVL(CANCELADO, 0), ' ')"
      " WITHIN GROUP (ORDER BY ID_LOTE_ENTRADA) FROM zenda_pcp.lote_entrada");

  const auto r =
      client->Post("/datasnap/rest/TProducao/%22ApplyChanges%22",
                   frame::delta_list_to_json({{"tPallet", changes}}, 1).dump(), "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  // "C/22,5/aberto" means SITUACAO and TARA_PALLET were written (the expected text shows 22.5
  // rendered as 22,5), while DATA_ENCERRAMENTO is still NULL, so the close command set no closing
  // date.
  EXPECT_EQ(
      scalar("SELECT SITUACAO || '/' || TARA_PALLET || '/' || NVL(DATA_ENCERRAMENTO, 'aberto')"
             " FROM zenda_pcp.pallet WHERE ID_PALLET = 7101"),
      "C/22,5/aberto");
  // The edited PRODUTO_DESCRICAO is a joined column, and the seed's product 71 keeps its
  // description.
  EXPECT_EQ(scalar("SELECT DESCRICAO FROM zenda_ven.produto WHERE SEQUENCIAL_PRODUTO = 71"),
            "Alcatra");
  // The boxes stay on the pallet: no break-up ran.
  EXPECT_EQ(scalar("SELECT LISTAGG(ID_LOTE_ENTRADA || ':' || NVL(ID_PALLET, 0) || ':' ||"
                   " NVL(CANCELADO, 0), ' ') WITHIN GROUP (ORDER BY ID_LOTE_ENTRADA)"
                   " FROM zenda_pcp.lote_entrada"),
            lotes_antes);
}

}  // namespace
