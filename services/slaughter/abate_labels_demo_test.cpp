// The slaughter labels of the demo plant over HTTP: the badge label of a
// carcass and the traceability labels of its halves, each equal to its
// golden file once the slaughter day is put in ("{DIA}" dd/mm/yyyy,
// "{DIA_CODIGO}" ddmmyyyy).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

namespace fs = std::filesystem;

// The golden file is read from TARVOS_SOURCE_DIR when that is set, and otherwise from beside this
// source file; binary mode keeps its bytes exactly as stored.
std::string golden(const std::string& name, const std::string& day) {
  const char* source = std::getenv("TARVOS_SOURCE_DIR");
  const fs::path folder = source ? fs::path(source) / "services" / "slaughter" / "golden"
                                 : fs::path(__FILE__).parent_path() / "golden";
  std::ifstream in(folder / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // The slaughter day as ddmmyyyy, the form used in badge codes.
  const std::string code = day.substr(0, 2) + day.substr(3, 2) + day.substr(6);
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{DIA_CODIGO}", code},
                                    std::pair<std::string, std::string>{"{DIA}", day}})
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, mark.size(), value);
  return text;
}

// Same fixture shape as the shift test: a suite-wide demo database, with a fresh server, client
// and session for each test.
class AbateDemoLabels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { demo_ = new test_support::DemoDatabase; }
  static void TearDownTestSuite() { delete demo_; }
  static test_support::DemoDatabase* demo_;

  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + demo_->path() + "\n"};
  std::unique_ptr<httplib::Client> client = server.client();
  httplib::Headers session;

  httplib::Result get(const std::string& path) {
    auto r = client->Get(("/datasnap/rest/" + path).c_str(), session);
    // The first answer fixes the session header, and later calls reuse it.
    if (r && session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    return r;
  }
  // Returns the first column of each tResultZPL row in row order, one string per merged label; a
  // failed call or a missing table gives an empty list after recording a failure.
  std::vector<std::string> labels(const std::string& path) {
    auto r = get(path);
    EXPECT_TRUE(r && r->status == 200) << path << " " << (r ? r->body : "");
    if (!r || r->status != 200) return {};
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, "tResultZPL");
    EXPECT_NE(t, nullptr) << path;
    std::vector<std::string> out;
    if (t)
      for (const auto& row : t->rows) out.push_back(row.current.at(0).text());
    return out;
  }
};
test_support::DemoDatabase* AbateDemoLabels::demo_ = nullptr;

TEST_F(AbateDemoLabels, BadgeAndTraceabilityLabelsOfTodaysCarcass) {
  const std::string today =
      nlohmann::json::parse(get("TMarvane/GetDate")->body)["result"][0].get<std::string>();
  const std::string url_today =
      today.substr(0, 2) + "%2F" + today.substr(3, 2) + "%2F" + today.substr(6);
  const std::string badge_date = today.substr(0, 2) + today.substr(3, 2) + today.substr(6);

  // Carcass 53 (badge 13 of today's lot) with the company's badge template.
  EXPECT_EQ(labels("TAbate/GetZPL_Cracha/53/1"),
            std::vector<std::string>{golden("cracha_53.zpl", today)});

  // The classification template of company 1: one label per half.
  EXPECT_EQ(labels("TAbate/GetZPL_EtiquetaRastreabilidade/1/" + url_today + "/0013" + badge_date +
                   "/610"),
            (std::vector<std::string>{golden("rastreabilidade_13_A.zpl", today),
                                      golden("rastreabilidade_13_B.zpl", today)}));
  // A badge with its half at the end: that half only.
  EXPECT_EQ(labels("TAbate/GetZPL_EtiquetaRastreabilidade/1/" + url_today + "/0013" + badge_date +
                   "B/610"),
            std::vector<std::string>{golden("rastreabilidade_13_B.zpl", today)});
}

}  // namespace
