// The demo database serves the chamber doors, the re-weighing station and
// the classification camera: plans by situation, a quarter label, the day's
// cold-loss report and an automatic classification, over HTTP.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

class AbateDemoChambers : public ::testing::Test {
 protected:
  // One demo database is created before the suite's first test and deleted after its last, so
  // every test reads the same data, and nothing a test writes is undone for the next.
  static void SetUpTestSuite() { demo_ = new test_support::DemoDatabase; }
  static void TearDownTestSuite() { delete demo_; }
  static test_support::DemoDatabase* demo_;

  // Each test builds its own server from the registry, with a configuration whose default database
  // DEMO points at the shared demo file. It depends on demo_ being set, which SetUpTestSuite does
  // before any fixture is constructed.
  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + demo_->path() + "\n"};
  std::unique_ptr<httplib::Client> client = server.client();
  httplib::Headers session;

  void keep_session(const httplib::Result& r) {
    if (r && session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
  }
  // A column of every row of a table, as text ("" for null).
  std::vector<std::string> column(const std::string& path, const std::string& name,
                                  const std::string& field) {
    // The path is appended under the TAbate REST root. On a failed call the test is marked failed
    // and an empty vector comes back, so the caller's comparison fails as well.
    auto r = client->Get(("/datasnap/rest/TAbate/" + path).c_str(), session);
    keep_session(r);
    EXPECT_TRUE(r && r->status == 200) << path << " " << (r ? r->body : "");
    if (!r || r->status != 200) return {};
    // The answer's result[0] holds the table list, decoded with the default codec limits.
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, name);
    EXPECT_NE(t, nullptr) << path;
    std::vector<std::string> values;
    if (!t) return values;
    const int i = t->field_index(field);
    for (const auto& row : t->rows) {
      const db::Value& v = row.current.at(static_cast<std::size_t>(i));
      values.push_back(v.is_null() ? "" : v.as_text());
    }
    return values;
  }
  // Day and month have two digits and the year four, joined by separator: "%2F" (an encoded slash)
  // for a URL path segment, "/" for a JSON body.
  static std::string today(const char* separator) {
    const auto p = db::DateTime::now().parts();
    char text[32];
    std::snprintf(text, sizeof text, "%02d%s%02d%s%04d", p.day, separator, p.month, separator,
                  p.year);
    return text;
  }
};
test_support::DemoDatabase* AbateDemoChambers::demo_ = nullptr;

using Strings = std::vector<std::string>;

TEST_F(AbateDemoChambers, PlansLabelsAndTheColdLossReport) {
  EXPECT_EQ(column("GetPlanoCamaras/1/disponivel", "qPlanoCamara", "ID_HISTORICO_ABERTURA_CAMARA"),
            Strings{"62001"});
  // The storage plan counts today's entries: the twelve classified carcasses.
  EXPECT_EQ(column("GetPlanoCamaras/1/disponivel", "qPlanoCamara", "CAMARA_OCUPACAO"),
            Strings{"12"});
  EXPECT_EQ(column("GetPlanoCamaras/1/fechada", "qPlanoCamara", "SITUACAO"), Strings{"Aberta"});
  EXPECT_EQ(column("GetPlanoCamaras/1/aberta", "qPlanoCamara", "CAMARA_OCUPACAO"), Strings{"6"});
  EXPECT_EQ(column("GetSaidasCamara/62002", "qSaidaCamara", "ID_HIST_ABERTURA_CAMARA_ITEM").size(),
            8u);
  EXPECT_EQ(column("GetEtiquetaAbate/R0000000000001B2", "qEtiquetaAbate", "ID_REGISTRO_SAIDA"),
            Strings{"62302"});
  EXPECT_EQ(column("GetEtiquetaAbate/R0000000000005A1", "qEtiquetaAbate", "ID_REGISTRO_SAIDA"),
            Strings{""});

  // The report is asked for today's date, encoded for the path; twelve rows are expected, one per
  // weighing.
  const Strings report =
      column("GetQuebraFrioPesagens/1/" + today("%2F"), "qQuebraFrioPesagens", "PESO_ATUAL");
  ASSERT_EQ(report.size(), 12u);
  // 155.3 kg less 2.8 kg is 152.5 kg, a loss of about 1.8 %; the column is text with three
  // decimals and the unit.
  EXPECT_EQ(report[0], "152.500 Kg") << "155.3 kg at slaughter, 1.8 % less";
}

TEST_F(AbateDemoChambers, TheCameraClassifiesTodaysCarcass) {
  // Every member is sent as a JSON string. The date uses plain slashes, and half A is given with
  // classification code 3.
  const std::string body =
      R"({"empresa":"1","dt_abate":")" + today("/") +
      R"(","nr_sequencial":"13","nr_banda":"A","classificacao":"3","imagem":""})";
  // The post carries no session header, and the expected body is the bare answer object with no
  // "result" wrapper.
  auto r = client->Post("/datasnap/rest/TAbate/ClassificacaoAutomatica", body, "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(
      r->body,
      R"({"sucessCode":"200","sucessMessage":"Classificação Automatica registrada com sucesso"})");
}

}  // namespace
