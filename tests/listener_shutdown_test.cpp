// Stopping the listener with a write in flight (what SIGTERM, SIGINT and the
// window's Stop do): the call finishes, its answer goes out and its rows are
// stored, new connections are refused and idle ones closed; past the grace
// period the call rolls back instead.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "db/connection.h"
#include "tests/support/test_database.h"
#include "web/http_listener.h"
#include "web/http_types.h"

namespace {

using Clock = std::chrono::steady_clock;

bool can_connect(int port) {
  httplib::Client probe("127.0.0.1", port);
  probe.set_connection_timeout(1);
  return static_cast<bool>(probe.Get("/"));
}

// A write that holds its transaction open: it inserts a row, signals that it
// runs, then waits (or runs a long statement) before committing. "/" is a
// quick read.
struct SlowWrite {
  const test_support::TestDatabase& database;
  std::chrono::milliseconds hold;
  bool long_statement = false;
  std::promise<void> running;

  web::HttpResponse operator()(const web::HttpRequest& request) {
    if (request.target == "/") return {};
    auto c = database.connect();
    c->start_transaction();
    c->execute("INSERT INTO zenda.notificacao (ID_NOTIFICACAO, ASSUNTO) VALUES (7, 'em curso')");
    running.set_value();
    if (long_statement)
      c->query(
          "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000000000) "
          "SELECT COUNT(*) FROM n");
    std::this_thread::sleep_for(hold);
    c->commit();
    web::HttpResponse r;
    r.body = R"({"result":[]})";
    return r;
  }
};

std::int64_t stored_rows(const test_support::TestDatabase& database) {
  return database.connect()
      ->query("SELECT COUNT(*) FROM zenda.notificacao WHERE ID_NOTIFICACAO = 7")
      .rows.at(0)
      .at(0)
      .as_integer();
}

web::ListenerSettings settings_with_grace(int seconds) {
  web::ListenerSettings s;
  s.shutdown_grace_seconds = seconds;
  s.on_grace_expired = [] { db::refuse_commits(); };
  return s;
}

TEST(ListenerShutdown, AWriteInFlightGetsItsAnswerAndItsRowsNewConnectionsAreRefused) {
  test_support::TestDatabase database;
  SlowWrite write{database, std::chrono::milliseconds(800)};
  auto running = write.running.get_future();
  web::HttpListener listener(std::ref(write), settings_with_grace(30));
  listener.start("127.0.0.1", 0);
  const int port = listener.port();

  httplib::Client idle("127.0.0.1", port);  // a keep-alive terminal between calls
  idle.set_keep_alive(true);
  ASSERT_TRUE(idle.Get("/"));

  auto answer = std::async(std::launch::async, [port] {
    httplib::Client terminal("127.0.0.1", port);
    return terminal.Post("/datasnap/rest/TAbate/%22ApplyChanges%22", "{}", "application/json");
  });
  running.wait();
  const auto start = Clock::now();
  auto stopping = std::async(std::launch::async, [&] { listener.stop(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(can_connect(port)) << "a new connection after the stop began";

  auto result = answer.get();
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Connection"), "close");
  stopping.get();
  // The idle keep-alive connection did not hold the stop for the grace period.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(stored_rows(database), 1);
}

TEST(ListenerShutdown, PastTheGracePeriodTheCallInFlightRollsBack) {
  struct Case {
    const char* what;
    std::chrono::milliseconds hold;
    bool long_statement;
  };
  for (const Case c : {Case{"commit after the deadline", std::chrono::milliseconds(2500), false},
                       Case{"statement running at the deadline", {}, true}}) {
    SCOPED_TRACE(c.what);
    test_support::TestDatabase database;
    SlowWrite write{database, c.hold, c.long_statement};
    auto running = write.running.get_future();
    web::HttpListener listener(std::ref(write), settings_with_grace(1));
    listener.start("127.0.0.1", 0);
    const int port = listener.port();
    auto answer = std::async(std::launch::async, [port] {
      httplib::Client terminal("127.0.0.1", port);
      return terminal.Post("/datasnap/rest/TAbate/%22ApplyChanges%22", "{}", "application/json");
    });
    running.wait();
    const auto start = Clock::now();
    listener.stop();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));  // the long statement was cut
    auto result = answer.get();
    EXPECT_TRUE(!result || result->status != 200);
    db::allow_commits();
    EXPECT_EQ(stored_rows(database), 0);
  }
}

}  // namespace
