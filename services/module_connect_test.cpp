// When the production and shipping modules connect, and what a refused
// connect leaves behind.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "db/error.h"
#include "frame/settings.h"
#include "services/production/t_producao.h"
#include "services/registry.h"
#include "services/shipping/t_expedicao.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

class ModuleConnect : public ::testing::Test {
 protected:
  // Settings point at the test database directory; each test supplies the password, and the
  // session already holds the alias and user.
  ModuleConnect() {
    settings.databases = database.directory();
    session.set("database", test_support::kTestAlias);
    session.set("username", test_support::kTestUser);
  }
  frame::ModuleContext context() { return {session, settings}; }

  test_support::TestDatabase database;
  frame::ServerSettings settings;
  frame::SessionData session;
};

TEST_F(ModuleConnect, ProducaoConnectsAtCreationAndIsNotCreatedWhenRefused) {
  const frame::ServerClass* producao = services::registry().find("TProducao");
  ASSERT_TRUE(producao);
  auto ctx = context();
  // The password is set after the context was built, yet the factory is refused, so creation reads
  // the session's values at that moment.
  session.set("password", "errada");
  try {
    producao->factory(ctx);
    FAIL() << "created with a refused password";
  } catch (const db::Error& e) {
    EXPECT_STREQ(e.what(), "ORA-01017: invalid username/password; logon denied");
  }
  // The next creation uses the then-current session values.
  session.set("password", test_support::kTestPassword);
  // The same context with the corrected password now creates a connected module.
  auto module = producao->factory(ctx);
  EXPECT_TRUE(static_cast<services::TProducao&>(*module).connected());
}

TEST_F(ModuleConnect, ExpedicaoMarksTheAnswerWhenItsConnectFails) {
  session.set("password", "errada");
  auto ctx = context();
  // Building the module opens no connection; the failure appears only when connection() is first
  // called.
  services::TExpedicao expedicao(ctx);  // nothing opened yet
  frame::CallContext call(session, settings);
  EXPECT_THROW(expedicao.connection(call), db::Error);
  // A failed connect marks the call with status 500, the Oracle message as reason, and a JSON
  // content type, besides throwing.
  EXPECT_EQ(call.status(), 500);
  EXPECT_EQ(call.reason(), "ORA-01017: invalid username/password; logon denied");
  EXPECT_EQ(call.content_type(), "application/json");

  session.set("password", test_support::kTestPassword);
  // A fresh call context on the same module connects this time and leaves the status at 0.
  frame::CallContext retry(session, settings);
  EXPECT_EQ(expedicao.connection(retry).user_name(), "TARVOS");
  EXPECT_EQ(retry.status(), 0);
}

// A refused database login answers like every other failure, whichever
// module connects and whenever it does (at creation, or when the answer's
// table is opened).
TEST(ModuleConnectOverHttp, ARefusedLoginAnswersTheErrorEnvelope) {
  test_support::TestDatabase database;
  test_support::TestServer server(
      services::registry(),
      "[Server]\nDatabase=TESTE\n[Databases]\nTESTE=" + database.path() + "\n");
  auto client = server.client(test_support::kTestUser, "errada");
  for (const char* path :
       {"/datasnap/rest/TEstoque/GetPallet/0", "/datasnap/rest/TAbate/GetCamaras/null",
        "/datasnap/rest/TExpedicao/GetProximaNumeroCaixa/1",
        "/datasnap/rest/TProducao/GetTara/1/1/1/1"}) {
    auto r = client->Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 500) << path;
    const auto body = nlohmann::json::parse(r->body);
    // Every module's answer is exactly the one-member error object, with nothing added.
    EXPECT_EQ(body,
              nlohmann::json({{"error", "ORA-01017: invalid username/password; logon denied"}}))
        << path << ": " << r->body;
  }
}

}  // namespace
