// TMarvane's utilities over HTTP against the test plant database.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <regex>
#include <thread>

#include "frame/label_printer.h"
#include "services/general/marvane_test_fixture.h"
#include "services/registry.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

using marvane_test::config_for;
using nlohmann::json;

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
    // Only the first answer's session is captured; later answers never replace it.
    if (session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    EXPECT_EQ(r->status, expected_status) << path << " " << r->body;
    return json::parse(r->body);
  }
};

TEST_F(TMarvaneUtilities, NextValDrawsDistinctValuesAndRefusesAnythingButASequence) {
  // The sequence value comes back as a JSON number in the first element of "result", read here as
  // a double.
  const double first = call("/datasnap/rest/TMarvane/NextVal/ZENDA.SQ_NOTIFICACAO")["result"][0];
  // The same sequence named in lower case is accepted and draws a larger value.
  const double second = call("/datasnap/rest/TMarvane/NextVal/zenda.sq_notificacao")["result"][0];
  EXPECT_GT(second, first);
  // A missing sequence, a table, trailing SQL (URL-encoded), a subquery and a pseudo-column suffix
  // each get the same ORA-02289 answer.
  for (const char* bad : {"ZENDA.SQ_NADA", "DUAL", "ZENDA.SQ_NOTIFICACAO%20FROM%20DUAL%3B--",
                          "(SELECT%201)", "ZENDA.SQ_NOTIFICACAO.CURRVAL"}) {
    EXPECT_EQ(call(std::string("/datasnap/rest/TMarvane/NextVal/") + bad, 500)["error"],
              "ORA-02289: sequence does not exist")
        << bad;
  }
}

TEST_F(TMarvaneUtilities, DatabaseClockInRegionalFormat) {
  // The date is expected as two digits, two digits and four digits separated by slashes, with no
  // time part.
  const std::string date = call("/datasnap/rest/TMarvane/GetDate")["result"][0];
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d/\d\d/\d\d\d\d)"))) << date;
  EXPECT_EQ(call("/datasnap/rest/TMarvane/ServerDate")["result"][0], date);
  const std::string stamp = call("/datasnap/rest/TMarvane/GetTimeStamp")["result"][0];
  // The time part is optional, so both a bare date and a date with hh:mm:ss match.
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d/\d\d/\d\d\d\d( \d\d:\d\d:\d\d)?)")))
      << stamp;
  const std::string stamp2 = call("/datasnap/rest/TMarvane/ServerTimestamp")["result"][0];
  // Only the first ten characters, the date, are compared, because the two calls can fall in
  // different seconds.
  EXPECT_EQ(stamp2.substr(0, 10), stamp.substr(0, 10));
}

// A wrong password still yields a session. The refusal comes at the first database call, and a
// retry in that session gets the same Oracle message again.
TEST(TMarvaneConnection, WrongCredentialsFailAtTheFirstDatabaseCallAndRetry) {
  test_support::TestDatabase database;
  test_support::TestServer server(services::registry(), config_for(database));
  auto client = server.client(test_support::kTestUser, "senha-errada");
  auto first = client->Get("/datasnap/rest/TMarvane/GetDate");
  EXPECT_EQ(first->status, 500);
  EXPECT_EQ(json::parse(first->body)["error"],
            "ORA-01017: invalid username/password; logon denied");
  // The session id is taken from the first, failed answer, so the retry lands in the same server
  // session.
  auto again = client->Get("/datasnap/rest/TMarvane/GetDate",
                           {{"Pragma", "dssession=" + test_support::session_of(first)}});
  EXPECT_EQ(json::parse(again->body)["error"],
            "ORA-01017: invalid username/password; logon denied");
}

TEST(TMarvaneConnection, RolePasswordMustMatchTheDatabase) {
  test_support::TestDatabase database;
  // A role password that differs from the database's makes the first database call fail with a
  // message containing ORA-01979.
  test_support::TestServer server(services::registry(),
                                  config_for(database, "[Security]\nRolePassword=OUTRA\n"));
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  auto r = client->Get("/datasnap/rest/TMarvane/GetDate");
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(json::parse(r->body)["error"].get<std::string>().find("ORA-01979"), std::string::npos);
}

TEST(TMarvaneConnection, UnknownAliasIsNamed) {
  // No alias section is configured, so the alias NENHUM cannot be resolved; the error text must
  // contain that name.
  test_support::TestServer server(services::registry(), "[Server]\nDatabase=NENHUM\n");
  auto r = server.client("A", "B")->Get("/datasnap/rest/TMarvane/GetDate");
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(json::parse(r->body)["error"].get<std::string>().find("NENHUM"), std::string::npos);
}

}  // namespace

namespace {

TEST(TMarvanePrinting, GetPrintersListsTheServersQueuesEachEndingInCrLf) {
  test_support::CupsDaemon cups;
  test_support::FakeLabelPrinter zebra;
  // Both queues point at the same fake printer; only their names matter for the listing.
  cups.add_queue("Zebra_Abate", zebra.uri());
  cups.add_queue("Zebra_Expedicao", zebra.uri());
  test_support::TestDatabase database;
  test_support::TestServer server(
      services::registry(),
      config_for(database, "[Printing]\nCupsServer=" + cups.socket_path() + "\n"));
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  auto r = client->Get("/datasnap/rest/TMarvane/GetPrinters");
  ASSERT_EQ(r->status, 200) << r->body;
  std::string expected;
  // The expected text is built from the same printer listing the server uses, so its order is the
  // listing's, each name followed by CR LF.
  for (const auto& name : frame::LabelPrinter(cups.socket_path()).printers())
    expected += name + "\r\n";
  EXPECT_EQ(json::parse(r->body)["result"][0], expected);
  EXPECT_NE(expected.find("Zebra_Abate\r\n"), std::string::npos);
  EXPECT_NE(expected.find("Zebra_Expedicao\r\n"), std::string::npos);
}

TEST(TMarvanePrinting, DoPrintServerRelaysTheJobAndReportsAFailureByHand) {
  httplib::Server print_server;
  std::string received_path, received_body, received_type;
  // Atomic because the handler reads it on the serving thread while the test changes it between
  // requests.
  std::atomic<int> answer_status = 500;
  // A long answer: the relay passes on its start only.
  const std::string refusal = "Impressora Zebra_Abate offline" + std::string(1 << 20, '.');
  print_server.Post(".*", [&](const httplib::Request& req, httplib::Response& res) {
    received_path = req.path;
    received_body = req.body;
    received_type = req.get_header_value("Content-Type");
    res.status = answer_status.load();
    if (answer_status.load() != 200) res.set_content(refusal, "text/plain");
  });
  // Binding first gives a free port to write into the configuration before the listening thread
  // starts.
  const int port = print_server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { print_server.listen_after_bind(); });

  test_support::TestDatabase database;
  test_support::TestServer server(
      services::registry(),
      config_for(database, "[PrintServer]\nhost=127.0.0.1\nport=" + std::to_string(port) + "\n"));
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  const std::string job = R"({"impressora":"Zebra_Abate","zpl":"^XA^FDCarcaça 12^FS^XZ"})";
  const std::string prefix = "Print Server (127.0.0.1:" + std::to_string(port) + "): ";
  const auto expect_failure = [&](const httplib::Result& r, const std::string& text) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->reason, "Server App Error (Do Print)");
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    // rfind(prefix, 0) == 0 holds only when the body begins with the prefix naming the configured
    // host and port.
    EXPECT_EQ(r->body.rfind(prefix, 0), 0u) << r->body;
    if (!text.empty()) {
      EXPECT_EQ(r->body, prefix + text);
    }
    // Even when no exact text is expected, something must follow the prefix.
    EXPECT_GT(r->body.size(), prefix.size());
  };

  // The print server refuses the job: not printed, so not reported as done.
  auto r = client->Post("/datasnap/rest/TMarvane/%22DoPrintServer%22", job, "application/json");
  // The relayed failure is the print server's status, a space, and the first 4000 characters of
  // its body, after the prefix.
  expect_failure(r, "500 " + refusal.substr(0, 4000));
  // The job is forwarded to the print server's DoPrint route unchanged, with the same JSON content
  // type.
  EXPECT_EQ(received_path, "/datasnap/rest/TPrintServer/DoPrint");
  EXPECT_EQ(json::parse(received_body), json::parse(job));
  EXPECT_EQ(received_type, "application/json");

  answer_status = 200;
  r = client->Post("/datasnap/rest/TMarvane/%22DoPrintServer%22", job, "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // A successful relay answers a single empty string.
  EXPECT_EQ(json::parse(r->body), json::parse(R"({"result":[""]})"));
  // Stopping before join ends listen_after_bind, so the thread can finish.
  print_server.stop();
  serving.join();

  // Nobody listens any more: the client's own message.
  expect_failure(
      client->Post("/datasnap/rest/TMarvane/%22DoPrintServer%22", job, "application/json"), "");
}

TEST(TMarvanePrinting, DoPrintServerWithoutHostNamesTheEmptyAddress) {
  test_support::TestDatabase database;
  // Only a port is configured, so the address in the failure text has an empty host.
  test_support::TestServer server(services::registry(),
                                  config_for(database, "[PrintServer]\nport=8090\n"));
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  auto r = client->Post("/datasnap/rest/TMarvane/%22DoPrintServer%22", "{}", "application/json");
  EXPECT_EQ(r->status, 500);
  // Without a host the prefix reads ":8090" after the parenthesis.
  EXPECT_EQ(r->body.rfind("Print Server (:8090): ", 0), 0u) << r->body;
}

}  // namespace
