// The demo database walks the cut-mix deboning station: today's active order
// of line 2 with its progress, the mix and its outputs with the open
// production pallets, a source quarter with its three outputs and their box
// labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

// Each test gets its own server and client over the one demo database, and reads tables through
// column(), which keeps the session from the first reply.
class ProducaoCCODemo : public ::testing::Test {
 protected:
  // Built once for the whole suite, before any fixture object exists, so the server member below
  // can already read demo_->path().
  static void SetUpTestSuite() { demo_ = new test_support::DemoDatabase; }
  static void TearDownTestSuite() { delete demo_; }
  static test_support::DemoDatabase* demo_;

  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + demo_->path() + "\n"};
  std::unique_ptr<httplib::Client> client = server.client();
  httplib::Headers session;

  static std::string hoje() {
    const std::time_t now = std::time(nullptr);
    char text[16];
    // The doubled percent signs print a literal %2F, the encoded slash, so day, month and
    // four-digit year travel as one path segment; those 14 characters and the terminator fit the
    // 16-byte buffer.
    std::strftime(text, sizeof text, "%d%%2F%m%%2F%Y", std::localtime(&now));
    return text;
  }

  // A column of every row of the call's table, as text ("" for null).
  std::vector<std::string> column(const std::string& path, const std::string& name,
                                  const std::string& field) {
    auto r = client->Get(("/datasnap/rest/TProducao/" + path).c_str(), session);
    EXPECT_TRUE(r && r->status == 200) << path << " " << (r ? r->body : "");
    // A failed call yields an empty list, so the caller's comparison fails as well instead of
    // reading a missing body.
    if (!r || r->status != 200) return {};
    if (session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    // The first element of the reply's result array holds the encoded tables, decoded here with
    // default limits.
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

test_support::DemoDatabase* ProducaoCCODemo::demo_ = nullptr;

using Texts = std::vector<std::string>;

TEST_F(ProducaoCCODemo, TheDeboningStationOfLine2) {
  EXPECT_EQ(column("GetLinhaProducao/1", "tLinhaProducao", "ID_LINHA_PRODUCAO"), Texts{"2"});
  EXPECT_EQ(column("GetProcesso/2", "tProcesso", "ID_PROCESSO"), (Texts{"66001", "66002"}));
  EXPECT_EQ(column("GetProducaoCCO/2/0/" + hoje(), "tProducaoCCO", "ID_TABELA_PCP_STR"),
            Texts{"OP 66100"});
  const std::string produtos = "GetProducaoCCOProdutos/2/66001/66100/660001/" + hoje();
  // The order's pieces: 4 of 10 done, which is also the 40% checked next.
  EXPECT_EQ(column(produtos, "tProducaoCCOProdutos", "PROGRESSO_PECAS"), Texts{"4 / 10 pç >> 6"});
  EXPECT_EQ(column(produtos, "tProducaoCCOProdutos", "PROGRESSO_PERCENTUAL"), Texts{"40%"});
  EXPECT_EQ(column(produtos, "tProducaoCCOProdutos", "STATUS_OP"), Texts{"Iniciado"});
  EXPECT_EQ(column("GetMixCortes/66100/660001/0", "tMixCortes", "ID_MIX_CORTE"), Texts{"66001"});
  // The alcatra output is offered both open production pallets.
  const Texts pallets = column("GetDerivacaoProduto/66001/0", "tDerivacaoProduto", "ID_PALLET");
  // Counted rather than compared, since the rows of the mix's other outputs sit in the same
  // column.
  EXPECT_EQ(std::count(pallets.begin(), pallets.end(), "66001"), 1);
  EXPECT_EQ(std::count(pallets.begin(), pallets.end(), "66002"), 1);
  const Texts abertos = column("GetPallet/0", "tPallet", "ID_PALLET");
  EXPECT_EQ(std::count(abertos.begin(), abertos.end(), "66001"), 1);
  EXPECT_EQ(
      column("GetEtiquetaEstornoCCO/66000000000665001", "tEtiquetaEstornoCCO", "ID_LOTE_ENTRADA"),
      (Texts{"66501", "66502", "66503"}));
  // Only the number of label texts is checked, one per row.
  EXPECT_EQ(column("ZPLEtiquetaOP_CCO/66000000000665012/66003", "tResultZPL", "TEXTO_ZPL").size(),
            3u);
  EXPECT_EQ(column("GetEtiquetasIrmas/6600000000066602", "tEtiquetasIrmas", "ID_LOTE_ENTRADA"),
            (Texts{"66611", "66613"}));
}

}  // namespace
