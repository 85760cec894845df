// Sessions: the cap on open sessions, expiry, and idle sessions giving their
// database connections back while a session inside a call keeps its own.
#include "web/session_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "frame/module_connection.h"
#include "tests/support/test_database.h"

namespace {

using namespace std::chrono_literals;

bool admit_all(web::Session&) {
  return true;
}

TEST(SessionManager, RefusesSessionsPastTheCapUntilOneExpires) {
  web::SessionManager sessions(50ms);
  sessions.set_max_sessions(3);
  for (int i = 0; i < 3; ++i) ASSERT_NE(sessions.open(admit_all), nullptr);
  try {
    sessions.open(admit_all);
    FAIL() << "a fourth session opened";
  } catch (const web::SessionLimitReached& e) {
    EXPECT_STREQ(e.what(),
                 "O servidor atingiu o limite de 3 sessões abertas; tente novamente em alguns "
                 "minutos");
  }
  EXPECT_THROW(sessions.create(), web::SessionLimitReached);
  EXPECT_EQ(sessions.count(), 3u);

  // A refused admission takes no place; an expired session frees its place.
  EXPECT_THROW(sessions.open([](web::Session&) { return false; }), web::SessionLimitReached);
  std::this_thread::sleep_for(60ms);
  auto fresh = sessions.open(admit_all);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(sessions.count(), 1u);
  EXPECT_EQ(sessions.find(fresh->id()), fresh);
}

// A module instance that holds a connection, as the service modules do.
struct Holder : frame::ServiceModule {
  Holder(frame::SessionData& session, const frame::ServerSettings& settings)
      : connection(session, settings) {}
  frame::ModuleConnection connection;
};

TEST(SessionManager, IdleSessionsCloseTheirConnectionsAndBusyOnesKeepThem) {
  test_support::TestDatabase database;
  frame::ServerSettings settings;
  settings.databases = database.directory();
  web::SessionManager sessions;
  sessions.set_sweep_interval(0ms);

  auto session_with_connection = [&] {
    auto s = sessions.create();
    s->data().set("database", test_support::kTestAlias);
    s->data().set("username", test_support::kTestUser);
    s->data().set("password", test_support::kTestPassword);
    auto& holder = static_cast<Holder&>(
        s->keep_instance("THolder", std::make_unique<Holder>(s->data(), settings)));
    holder.connection.get();
    return std::pair{s, &holder.connection};
  };
  auto [resting, resting_connection] = session_with_connection();
  auto [calling, calling_connection] = session_with_connection();
  auto [writing, writing_connection] = session_with_connection();
  writing_connection->get().start_transaction();
  sessions.set_connection_idle(1ms);

  {
    std::lock_guard in_call(calling->call_mutex());
    std::this_thread::sleep_for(5ms);
    sessions.end_expired();
    EXPECT_FALSE(resting_connection->is_open());
    EXPECT_TRUE(calling_connection->is_open());
    EXPECT_TRUE(writing_connection->is_open());  // a transaction is never cut
  }
  sessions.end_expired();
  EXPECT_FALSE(calling_connection->is_open());

  // The next use opens again with the session's credentials.
  EXPECT_NO_THROW(resting_connection->get());
  EXPECT_EQ(resting->data().connections().open_count(), 1u);
  writing_connection->get().rollback();
}

}  // namespace
