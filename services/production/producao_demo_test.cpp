// The demo database's tracked input as the line terminal sees it: receiving
// order 64123, product code 64567, one lot of labels of 10, 10 and 5 kg.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

// The demo database holds receiving order 64123 with three labels of product code 64567. The test
// reads them through the REST route, decodes the first entry of "result" as a table list, and
// turns each row into a "box/quantity/lot total" string.
TEST(ProducaoDemo, TrackedLotHoldsItsThreeLabels) {
  test_support::DemoDatabase demo;
  // The server settings point the alias DEMO at the demo database file, so the route's queries run
  // against its seed rows.
  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + demo.path() + "\n"};
  auto client = server.client();
  auto r = client->Get("/datasnap/rest/TProducao/GetEtiquetasLoteInsumoRastreado/64123/64567");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const auto list = frame::table_list_from_json(nlohmann::ordered_json::parse(r->body)["result"][0],
                                                frame::CodecLimits{});
  const frame::Table* t = frame::find_table(list, "tEtiquetasLoteInsumoRastreado");
  ASSERT_NE(t, nullptr);
  std::vector<std::string> labels;
  for (const auto& row : t->rows) {
    std::string label;
    for (const char* field : {"NUMERO_CAIXA", "QUANTIDADE", "QTDE_LOTE"}) {
      const db::Value& v = row.current[static_cast<std::size_t>(t->field_index(field))];
      // Each value is joined with "/" after the first one. A SQL null is written as "null", so a
      // missing value shows up in the comparison instead of vanishing as empty text.
      label += (label.empty() ? "" : "/") + (v.is_null() ? std::string("null") : v.as_text());
    }
    labels.push_back(label);
  }
  // QTDE_LOTE is a window sum over all free labels, 10 + 10 + 5 = 25, so every row carries 25. The
  // rows come in the query's ID_LOTE_ENTRADA order.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"64000701/10/25", "64000702/10/25", "64000703/5/25"}));
}

}  // namespace
