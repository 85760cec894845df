// Badge and ear-tag reading over HTTP, a case per badge layout and form.
#include <gmock/gmock.h>

#include "services/slaughter/abate_test_fixture.h"

namespace {

using abate_test::AbateTest;
using Strings = std::vector<std::string>;

struct BadgeCase {
  const char* id;
  const char* company;
  const char* barcode;  // URL-encoded as the terminal sends it
  Strings found;        // badges of the records returned
  const char* error;    // or the message
};

const BadgeCase kBadgeCases[] = {
    // Company 1: number + ddmmyyyy; the badge's leading part is compared.
    {"plain", "1", "12325122026", {"123", "1234"}, nullptr},
    {"plain-blanks", "1", "%20%2012325122026%20%0D", {"123", "1234"}, nullptr},
    {"plain-long", "1", "123425122026", {"1234"}, nullptr},
    {"plain-other-day", "1", "12324122026", {}, "Data do Crachá é inválida"},
    {"plain-not-a-date", "1", "12399122026", {}, "'99/12/2026' is not a valid date"},
    {"plain-empty-badge",
     "1",
     "25122026",
     {},
     "Crachá não encontrado: inexistente ou já classificado"},
    {"plain-unknown",
     "1",
     "99925122026",
     {},
     "Crachá não encontrado: inexistente ou já classificado"},
    // Company 2: halves apart, layout "C": number + 1 character + ddmmyyyy;
    // the whole badge or its part before "/".
    {"c-layout", "2", "123A25122026", {"123/1"}, nullptr},
    {"c-layout-long", "2", "1234A25122026", {"1234"}, nullptr},
    {"c-layout-short",
     "2",
     "12A25122026",
     {},
     "Crachá não encontrado: inexistente ou já classificado"},
    // Company 3: halves apart, other layout: number + ddmmyyyy + 1 character.
    {"halves", "3", "7725122026B", {"77"}, nullptr},
    {"halves-other-day", "3", "7724122026B", {}, "Data do Crachá é inválida"},
};

TEST_F(AbateTest, CrachaByBadgeLayout) {
  for (const auto& c : kBadgeCases) {
    const std::string path = std::string("GetCracha/") + c.company + "/25%2F12%2F2026/" + c.barcode;
    if (c.error) {
      EXPECT_EQ(call(path, 500)["error"], c.error) << c.id;
      continue;
    }
    const auto t = table(path, "qRegistroAbate");
    EXPECT_EQ(column(t, "CRACHA"), c.found) << c.id;
  }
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

TEST_F(AbateTest, MovimentoAfterACrachaSeesTheWholeDay) {
  EXPECT_EQ(table("GetCracha/1/25%2F12%2F2026/123425122026", "qRegistroAbate").rows.size(), 1u);
  const auto list = tables("GetMovimentoAbate/1/25%2F12%2F2026");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "tMovimentoAbate");
  EXPECT_EQ(column(list[0].table, "CRACHA"), (Strings{"123", "1234"}));
  EXPECT_EQ(list[1].name, "tMovimentoAbateResumo");
  EXPECT_EQ(column(list[1].table, "BANDA"), (Strings{"AB", "AB"}));
  EXPECT_EQ(column(list[1].table, "SEQUENCIAL"), (Strings{"1", "2"}));

  // Company 3 classifies halves apart: two rows per carcass, A before B.
  const auto halves = table("GetMovimentoAbate/3/25%2F12%2F2026", "tMovimentoAbateResumo");
  EXPECT_EQ(column(halves, "SEQUENCIAL"), (Strings{"1A", "1B", "2A", "2B"}));
  EXPECT_EQ(column(halves, "CLASSIFICADO"), (Strings{"0", "0", "1", "0"}));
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

TEST_F(AbateTest, BrincoAlreadySlaughtered) {
  EXPECT_EQ(table("GetValidaBrincoLido/105350000001001", "qValidaBrincoLido").rows.size(), 1u);
  for (const char* none : {"SB", "NR", "105350000000000", "%20"})
    EXPECT_EQ(table(std::string("GetValidaBrincoLido/") + none, "qValidaBrincoLido").rows.size(),
              0u)
        << none;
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

TEST_F(AbateTest, UltimaEtiquetaNewestClassificationFirst) {
  const auto t =
      table("GetUltimaEtiquetaClassificacao/1/25%2F12%2F2026/123", "Q_UltimaEtiquetaClassificacao");
  EXPECT_EQ(column(t, "ID_REGISTRO_ABATE"), (Strings{"2", "1"}));
  EXPECT_EQ(column(table("GetUltimaEtiquetaClassificacao/0/25%2F12%2F2026/123",
                         "Q_UltimaEtiquetaClassificacao"),
                   "ID_REGISTRO_ABATE"),
            (Strings{"2", "1", "5"}));
}

}  // namespace
