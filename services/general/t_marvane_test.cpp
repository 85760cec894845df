// TMarvane's utilities over HTTP against the test plant database.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

using nlohmann::json;

std::string config_for(const test_support::TestDatabase& database, const std::string& extra = "") {
  return "[Server]\nDatabase=" + std::string(test_support::kTestAlias) + "\n[Databases]\n" +
         test_support::kTestAlias + "=" + database.path() + "\n" + extra;
}

class TMarvaneUtilities : public ::testing::Test {
 protected:
  test_support::TestDatabase database;
  test_support::TestServer server{services::registry(), config_for(database)};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
  httplib::Headers session;

  json call(const std::string& path, int expected_status = 200) {
    auto r = client->Get(path.c_str(), session);
    EXPECT_TRUE(r) << path;
    if (!r) return json();
    if (session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    EXPECT_EQ(r->status, expected_status) << path << " " << r->body;
    return json::parse(r->body);
  }
};

TEST_F(TMarvaneUtilities, NextValDrawsDistinctValuesAndRefusesAnythingButASequence) {
  const double first = call("/datasnap/rest/TMarvane/NextVal/ZENDA.SQ_NOTIFICACAO")["result"][0];
  const double second = call("/datasnap/rest/TMarvane/NextVal/zenda.sq_notificacao")["result"][0];
  EXPECT_GT(second, first);
  for (const char* bad : {"ZENDA.SQ_NADA", "DUAL", "ZENDA.SQ_NOTIFICACAO%20FROM%20DUAL%3B--",
                          "(SELECT%201)", "ZENDA.SQ_NOTIFICACAO.CURRVAL"}) {
    EXPECT_EQ(call(std::string("/datasnap/rest/TMarvane/NextVal/") + bad, 500)["error"],
              "ORA-02289: sequence does not exist")
        << bad;
  }
}

TEST_F(TMarvaneUtilities, DatabaseClockInRegionalFormat) {
  const std::string date = call("/datasnap/rest/TMarvane/GetDate")["result"][0];
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d/\d\d/\d\d\d\d)"))) << date;
  EXPECT_EQ(call("/datasnap/rest/TMarvane/ServerDate")["result"][0], date);
  const std::string stamp = call("/datasnap/rest/TMarvane/GetTimeStamp")["result"][0];
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d/\d\d/\d\d\d\d( \d\d:\d\d:\d\d)?)")))
      << stamp;
  const std::string stamp2 = call("/datasnap/rest/TMarvane/ServerTimestamp")["result"][0];
  EXPECT_EQ(stamp2.substr(0, 10), stamp.substr(0, 10));
}

TEST(TMarvaneConnection, WrongCredentialsFailAtTheFirstDatabaseCallAndRetry) {
  test_support::TestDatabase database;
  test_support::TestServer server(services::registry(), config_for(database));
  auto client = server.client(test_support::kTestUser, "senha-errada");
  auto first = client->Get("/datasnap/rest/TMarvane/GetDate");
  EXPECT_EQ(first->status, 500);
  EXPECT_EQ(json::parse(first->body)["error"],
            "ORA-01017: invalid username/password; logon denied");
  auto again = client->Get("/datasnap/rest/TMarvane/GetDate",
                           {{"Pragma", "dssession=" + test_support::session_of(first)}});
  EXPECT_EQ(json::parse(again->body)["error"],
            "ORA-01017: invalid username/password; logon denied");
}

TEST(TMarvaneConnection, RolePasswordMustMatchTheDatabase) {
  test_support::TestDatabase database;
  test_support::TestServer server(services::registry(),
                                  config_for(database, "[Security]\nRolePassword=OUTRA\n"));
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  auto r = client->Get("/datasnap/rest/TMarvane/GetDate");
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(json::parse(r->body)["error"].get<std::string>().find("ORA-01979"), std::string::npos);
}

TEST(TMarvaneConnection, UnknownAliasIsNamed) {
  test_support::TestServer server(services::registry(), "[Server]\nDatabase=NENHUM\n");
  auto r = server.client("A", "B")->Get("/datasnap/rest/TMarvane/GetDate");
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(json::parse(r->body)["error"].get<std::string>().find("NENHUM"), std::string::npos);
}

}  // namespace
