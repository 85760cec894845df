// TEstoque's lookups over HTTP: the cases of services/stock/cases, and what a
// case file cannot say.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

TEST(EstoqueCases, CaseFolder) {
  EXPECT_GT(test_support::run_case_folder(services::registry(), "services/stock/cases"), 0);
}

// The boxes' weight is text as the plant's Oracle prints '9999D000': padded
// to the format's width, decimal comma. Terminals show it as it comes.
TEST(EstoqueLookup, CaixasEnderecadasWeightKeepsTheOracleFormat) {
  test_support::TestDatabase database;
  test_support::run_sql(*database.connect(),
                        test_support::read_seed_file("services/stock/cases/seed.sql"));
  test_support::TestServer server{services::registry(),
                                  "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                      "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                      database.path() + "\n"};
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  const auto r = client->Get("/datasnap/rest/TEstoque/GetCaixasEnderecadas/201");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const auto list = frame::table_list_from_json(nlohmann::ordered_json::parse(r->body)["result"][0],
                                                frame::CodecLimits{});
  const frame::Table* t = frame::find_table(list, "tCaixasEnderecadas");
  ASSERT_NE(t, nullptr);
  const int peso = t->field_index("PESO");
  ASSERT_GE(peso, 0);
  std::vector<std::string> pesos;
  for (const auto& row : t->rows) pesos.push_back(row.current[std::size_t(peso)].as_text());
  EXPECT_EQ(pesos, (std::vector<std::string>{"   20,200", " 1234,500", " 1234,500"}));
}

}  // namespace
