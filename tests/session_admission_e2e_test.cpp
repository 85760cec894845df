// Opening sessions against the demo plant database: credentials the database
// refuses leave no session behind, one address cannot take every place, and
// a wrong password costs no parse of the body it came with.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "frame/base64.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"
#include "web/server_container.h"
#include "web/session_manager.h"

namespace {

using nlohmann::json;

// Each test gets a fresh folder whose config.ini points DEMO at the demo database, with 5 sessions
// overall and 3 per address, plus its own container, so session counts start at zero.
class SessionAdmission : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write_file("config.ini",
                    "[Server]\nDatabase=DEMO\nMaxSessions=5\nMaxSessionsPerAddress=3\n"
                    "[Databases]\nDEMO=" +
                        demo_.path() + "\n");
    // The container is given the folder holding config.ini, so the file is written first.
    container_ = std::make_unique<web::ServerContainer>(services::registry(),
                                                        web::ContainerSettings{dir_.path()});
  }

  // Builds a request straight into the container with no network in between. It uses GET without a
  // body, or POST with a JSON content type when there is one, and Basic credentials for user DEMO.
  web::HttpResponse call(const std::string& target, const std::string& password,
                         const std::string& address = "10.0.0.1", const std::string& body = {}) {
    web::HttpRequest r;
    r.method = body.empty() ? "GET" : "POST";
    r.target = target;
    r.remote_addr = address;
    r.body = body;
    if (!body.empty()) r.headers.emplace("Content-Type", "application/json");
    r.headers.emplace("Authorization", "Basic " + frame::base64_encode("DEMO:" + password));
    return container_->handle(r);
  }

  // Members are destroyed in reverse order, so container_ goes before the folder and the database
  // it uses.
  const test_support::DemoDatabase demo_;
  const test_support::TempDir dir_;
  std::unique_ptr<web::ServerContainer> container_;
};

constexpr const char* kGetDate = "/datasnap/rest/TMarvane/GetDate";

// Twenty refusals, each with a different password.
TEST_F(SessionAdmission, RefusedCredentialsOpenNoSession) {
  for (int i = 0; i < 20; ++i) {
    const auto refused = call(kGetDate, "senha errada " + std::to_string(i));
    ASSERT_EQ(refused.status, 500) << refused.body;
    EXPECT_NE(refused.body.find("ORA-01017"), std::string::npos) << refused.body;
    EXPECT_EQ(refused.headers.count("Pragma"), 0u) << "a session id for refused credentials";
  }
  EXPECT_EQ(container_->sessions().count(), 0u);
  // The right password then opens exactly one session, so none were left over from the 20
  // refusals.
  EXPECT_EQ(call(kGetDate, "demo").status, 200);
  EXPECT_EQ(container_->sessions().count(), 1u);
}

TEST_F(SessionAdmission, OneAddressCannotTakeEveryPlace) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(call(kGetDate, "demo").status, 200);
  const auto refused = call(kGetDate, "demo");
  EXPECT_EQ(refused.status, 503);
  const std::string message =
      "Este endereço atingiu o limite de 3 sessões abertas; tente novamente em alguns minutos";
  // The same message is sent as the HTTP reason and as the JSON "error" field.
  EXPECT_EQ(refused.reason, message);
  EXPECT_EQ(json::parse(refused.body)["error"], message);
  // Other terminals go on, up to the server's own limit.
  EXPECT_EQ(call(kGetDate, "demo", "10.0.0.2").status, 200);
  EXPECT_EQ(call(kGetDate, "demo", "10.0.0.3").status, 200);
  EXPECT_EQ(call(kGetDate, "demo", "10.0.0.4").status, 503);
}

TEST_F(SessionAdmission, AWrongPasswordIsRefusedBeforeTheBodyIsRead) {
  const std::string target = "/datasnap/rest/TMarvane/Notificacao";
  const std::string large = "\"" + std::string(1'000'000, 'a') + "\"";
  const auto refused = call(target, "senha errada", "10.0.0.1", large);
  EXPECT_EQ(refused.status, 500);
  EXPECT_NE(refused.body.find("ORA-01017"), std::string::npos) << refused.body.substr(0, 300);
  // The refusal does not echo the body, so it stays under 1000 bytes.
  EXPECT_LT(refused.body.size(), 1000u);
  // With the right password the conversion error quotes the value's start only.
  const auto wrong_kind = call(target, "demo", "10.0.0.1", large);
  EXPECT_EQ(wrong_kind.status, 500);
  EXPECT_LT(wrong_kind.body.size(), 1000u) << wrong_kind.body.substr(0, 300);
  EXPECT_NE(wrong_kind.body.find("(cortado; 1000002 bytes)"), std::string::npos)
      << wrong_kind.body.substr(0, 300);
}

}  // namespace
