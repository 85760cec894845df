// The demo database answers the stock terminals' lookups: sellable products
// and their EAN codes, the boxes addressed on the dispatch floor, the blocked
// rack position and sequence values past the seeded rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

class EstoqueDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { demo_ = new test_support::DemoDatabase; }
  static void TearDownTestSuite() { delete demo_; }
  static test_support::DemoDatabase* demo_;

  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + demo_->path() + "\n"};
  std::unique_ptr<httplib::Client> client = server.client();
  httplib::Headers session;

  // A column of every row of the call's table, as text ("" for null).
  std::vector<std::string> column(const std::string& path, const std::string& name,
                                  const std::string& field) {
    auto r = client->Get(("/datasnap/rest/TEstoque/" + path).c_str(), session);
    EXPECT_TRUE(r && r->status == 200) << path << " " << (r ? r->body : "");
    if (!r || r->status != 200) return {};
    if (session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, name);
    EXPECT_NE(t, nullptr) << path;
    std::vector<std::string> values;
    if (!t) return values;
    const int i = t->field_index(field);
    EXPECT_GE(i, 0) << field;
    if (i < 0) return values;
    for (const auto& row : t->rows) {
      const db::Value& v = row.current[static_cast<std::size_t>(i)];
      values.push_back(v.is_null() ? "" : v.as_text());
    }
    return values;
  }
};

test_support::DemoDatabase* EstoqueDemo::demo_ = nullptr;

TEST_F(EstoqueDemo, StockTerminalLookups) {
  EXPECT_EQ(column("GetCamarasEstoque", "tCamaraEstoque", "CAMARA_CODIGO"),
            std::vector<std::string>{"002"});
  EXPECT_EQ(column("GetProduto", "tProduto", "CODIGO_PRODUTO"),
            (std::vector<std::string>{"200201", "200103", "200102", "200104", "630001", "650001",
                                      "200101"}));
  EXPECT_EQ(column("GetProdutoEAN/7891000200102/1", "tProdutoEAN", "DESCRICAO"),
            std::vector<std::string>{"Contrafilé resfriado"});
  EXPECT_EQ(column("GetCaixasEnderecadas/209", "tCaixasEnderecadas", "NUMERO_CAIXA"),
            (std::vector<std::string>{"000000031", "000000032", "000000033", "000000034"}));
  EXPECT_EQ(column("GetHistoricoBloqueioEndereco/203", "tHistoricoBloqueioEndereco", "DESCRICAO"),
            std::vector<std::string>{"Manutenção do rack"});
  const auto id = column("GetSequence/zenda_pcp.sq_enderecamento_caixa", "tSequence", "ID");
  ASSERT_EQ(id.size(), 1u);
  EXPECT_GT(std::stoll(id[0]), 4);
}

// The demo's pallets as the stock walk uses them: labels of the separation
// list, a receiving label and a pallet label grouped onto open pallets, the
// break-up. The calls write, so the walk runs on a copy of its own.
TEST_F(EstoqueDemo, PalletWalkOnTheDemo) {
  test_support::DemoDatabase own;
  test_support::TestServer walk_server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + own.path() + "\n"};
  client = walk_server.client();
  session.clear();
  EXPECT_EQ(column("GetEtiquetaProduto/01063000103200102000/", "tEtiquetaProduto", "CANCELADO"),
            (std::vector<std::string>{"0", "1"}));
  const auto carts = column("GetZPLEtiquetaCarrinho/63001/630", "tResultZPL", "TEXTO_ZPL");
  ASSERT_EQ(carts.size(), 3u);
  EXPECT_NE(carts[0].find("Carrinho 1"), std::string::npos) << carts[0];
  EXPECT_NE(carts[2].find("Carrinho 3"), std::string::npos) << carts[2];
  EXPECT_EQ(column("setPalletAgrupado/RP00063000163001/63003", "tSequence", "ID"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(column("GetEtiquetasNoPallet/P63003", "tEtiquetasNoPallet", "PESO"),
            std::vector<std::string>{"60"});
  EXPECT_EQ(column("setPalletAgrupado/P63001/63002", "tSequence", "ID"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(column("GetEtiquetasNoPallet/P63002", "tEtiquetasNoPallet", "PESO"),
            std::vector<std::string>{"99.8"});
  auto r = client->Get("/datasnap/rest/TEstoque/desmontarPallet/63003", session);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(column("GetPallet/63003", "tPallet", "ID_PALLET"), std::vector<std::string>{});
}

}  // namespace
