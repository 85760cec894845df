// TExpedicao's cases of services/shipping/cases, and the status line the
// dock's reads set on failure (a case file cannot say it).
#include "services/shipping/expedicao_test_fixture.h"

namespace {

TEST(ExpedicaoCases, CaseFolder) {
  EXPECT_GT(test_support::run_case_folder(services::registry(), "services/shipping/cases"), 0);
}

using expedicao_test::ExpedicaoTest;

// The dock's reads put their failure on the status line; the writers leave
// the answer to the frame.
TEST_F(ExpedicaoTest, ReadsMarkTheirFailureOnTheStatusLine) {
  auto r = get("GetProdutoProgramado/1/31-12-2026");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(r->reason, "'31-12-2026' is not a valid date");
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(r->body)["error"], "'31-12-2026' is not a valid date");
}

// Texts the database builds with blanks at their edges, as terminals show them.
TEST_F(ExpedicaoTest, DisplayTextsKeepTheDatabasesBlanks) {
  auto column = [&](const std::string& path, const char* table, const char* field) {
    auto r = get(path);
    std::vector<std::string> out;
    if (!r || r->status != 200) return out;
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, table);
    if (!t) return out;
    const auto i = static_cast<std::size_t>(t->field_index(field));
    for (const auto& row : t->rows)
      out.push_back(row.current[i].is_null() ? "null" : row.current[i].as_text());
    return out;
  };
  // The '00' format leaves a blank for the sign; a missing chamber leaves " - ".
  EXPECT_EQ(
      column("getDestinosRecepcao/1/0/L/01%2F12%2F2026", "qDestinoRecepcao", "DESCRICAO_CAMARA"),
      (std::vector<std::string>{" 05 - Estocagem", " - "}));
  EXPECT_EQ(column("getProdutoRastreado/1/101", "tProdutoRastreado", "DESCRICAO_DOCUMENTO"),
            (std::vector<std::string>{"GTA 778899", " ", " "}));
  EXPECT_EQ(column("getProdutoRastreado/1/101", "tProdutoRastreado", "DESCRICAO_DATA_PRODUCAO"),
            (std::vector<std::string>{"Data Produção: 05/03/2024",
                                      "Data Produção: ", "Data Produção: "}));
}

}  // namespace
