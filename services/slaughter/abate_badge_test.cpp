// Badge and ear-tag reading over HTTP, a case per badge layout and form.
#include <gmock/gmock.h>

#include "services/slaughter/abate_test_fixture.h"

namespace {

using abate_test::AbateTest;
using Strings = std::vector<std::string>;

// The badge layouts, the day's movement, ear tags and the last label are
// cases of services/slaughter/cases/badge.case.
TEST(AbateCases, CaseFolder) {
  EXPECT_GT(test_support::run_case_folder(services::registry(), "services/slaughter/cases"), 0);
}

// The slaughter day in the path is read in the short date format only.
TEST_F(AbateTest, CrachaDayInAnotherFormatFailsToConvert) {
  for (const char* day :
       {"25-12-2026", "25.12.2026", "25%2012%202026", "25%2F12%2F2026%2000:00:00"})
    EXPECT_THAT(std::string(call(std::string("GetCracha/1/") + day + "/12325122026", 500)["error"]),
                testing::EndsWith("' is not a valid date"))
        << day;
}

TEST_F(AbateTest, CrachaRecordColumns) {
  const auto t = table("GetCracha/1/25%2F12%2F2026/123425122026", "qRegistroAbate");
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.fields.size(), 53u);
  EXPECT_EQ(t.fields.front().name, "ID_REGISTRO_ABATE");
  EXPECT_EQ(t.fields.back().name, "HABILITACAO_CALHA");
  EXPECT_EQ(column(t, "PRODUTOR_NOME"), Strings{"Produtor Um"});
  EXPECT_EQ(column(t, "PROPRIEDADE_UF"), Strings{"MT"});
  EXPECT_EQ(column(t, "HABILITACAO_CALHA"), Strings{"UE"});  // the lot's destination
  EXPECT_EQ(column(t, "CONTROLE_BANDA"), Strings{"  "});
  EXPECT_EQ(column(t, "PONTO_CONTROLE_ATUALIZADO"), Strings{"   "});
  EXPECT_EQ(column(t, "IDADE_DESCRICAO"), Strings{""});
}

TEST_F(AbateTest, VerificaCrachaComparesTheWholeBadgeOfTheDay) {
  EXPECT_EQ(
      column(table("GetVerificaCracha/1/25%2F12%2F2026/12324122026", "qVerificaCracha"), "CRACHA"),
      Strings{"123"});  // the badge's own date is not compared
  EXPECT_EQ(
      column(table("GetVerificaCracha/1/24%2F12%2F2026/12324122026", "qVerificaCracha"), "CRACHA"),
      Strings{"123"});
  EXPECT_EQ(table("GetVerificaCracha/1/25%2F12%2F2026/1225122026", "qVerificaCracha").rows.size(),
            0u);
  EXPECT_EQ(call("GetVerificaCracha/1/25%2F12%2F2026/12332132026", 500)["error"],
            "'32/13/2026' is not a valid date");
}

TEST_F(AbateTest, DiaOfTheLotByTagOrItsMiddleDigits) {
  // Lot 1 reaches permit 1 through its pens; lot 3's company registers permits per lot.
  const auto full = table("GetDIA/1/105350000001001", "qVerificaDia");
  EXPECT_EQ(column(full, "ID_DIA"), Strings{"1"});
  EXPECT_EQ(column(full, "IDADE_MESES"), Strings{"30"});
  EXPECT_EQ(column(full, "ID_IDADE"), Strings{"3"});
  EXPECT_EQ(column(full, "DESCRICAO_RACA"), Strings{"Nelore"});
  EXPECT_EQ(column(table("GetDIA/1/001001", "qVerificaDia"), "ID_DIA"), Strings{"1"});
  // Age from the birth date when none is declared.
  const auto born = table("GetDIA/1/105350000002002", "qVerificaDia");
  EXPECT_EQ(column(born, "IDADE_MESES"), Strings{"20"});
  EXPECT_EQ(column(born, "ID_IDADE"), Strings{"2"});
  EXPECT_EQ(column(table("GetDIA/3/105350000007007", "qVerificaDia"), "ID_DIA"), Strings{"2"});
  EXPECT_EQ(table("GetDIA/2/105350000001001", "qVerificaDia").rows.size(), 0u);
  EXPECT_EQ(table("GetDIA/1/105350000007007", "qVerificaDia").rows.size(), 0u);
}

}  // namespace
