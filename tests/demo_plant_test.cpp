// A terminal's first minutes against the demo plant database, over HTTP, with
// the server's printers on a real CUPS daemon: open a session, log in, pick a
// company, read the database clock, draw a sequence value, list the printers,
// relay a print job and queue a notification.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "services/demo_database.h"
#include "services/registry.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

using nlohmann::json;

// A stub print server records the body of any job relayed to it. The CUPS daemon exposes one queue
// backed by a fake label printer.
TEST(DemoPlant, TerminalStartsItsShiftOnTheGeneralServices) {
  test_support::CupsDaemon cups;
  test_support::FakeLabelPrinter zebra;
  cups.add_queue("Zebra_Camara", zebra.uri());

  httplib::Server print_server;
  std::string relayed;
  print_server.Post("/datasnap/rest/TPrintServer/DoPrint",
                    [&](const httplib::Request& req, httplib::Response&) { relayed = req.body; });
  // The stub binds a free loopback port and listens on its own thread. It is stopped and joined at
  // the end, because listen_after_bind blocks.
  const int print_port = print_server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { print_server.listen_after_bind(); });

  const test_support::DemoDatabase demo;
  const std::string& path = demo.path();
  // The settings point the print relay at the stub and printing at the daemon's socket.
  test_support::TestServer server(
      services::registry(),
      "[Server]\nDatabase=DEMO_VELLORA\n[Databases]\nDEMO_VELLORA=" + path +
          "\n[PrintServer]\nhost=127.0.0.1\nport=" + std::to_string(print_port) +
          "\n[Printing]\nCupsServer=" + cups.socket_path() + "\n");
  auto client = server.client(services::kDemoUser, services::kDemoPassword);
  httplib::Headers session;
  const auto call = [&](const std::string& path_and_args) {
    auto r = client->Get(path_and_args.c_str(), session);
    EXPECT_TRUE(r) << path_and_args;
    if (!r) return json();
    if (session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    EXPECT_EQ(r->status, 200) << path_and_args << " " << r->body;
    return json::parse(r->body);
  };

  // Logs in, then picks company 1 from the two listed, before the other calls.
  call("/datasnap/rest/TMarvane/LoginMarvane/DEMO/demo");
  const json companies = call("/datasnap/rest/TMarvane/Empresas")["result"][0];
  ASSERT_EQ(companies.size(), 2u);
  EXPECT_EQ(companies[0]["nome_fantasia"].get<std::string>().substr(0, 5), "01 - ");
  call("/datasnap/rest/TMarvane/SetEmpresa/1");

  const std::string date = call("/datasnap/rest/TMarvane/GetDate")["result"][0];
  EXPECT_EQ(date.size(), 10u) << date;
  // Two draws from the same sequence must be strictly increasing.
  const double first = call("/datasnap/rest/TMarvane/NextVal/ZENDA.SQ_NOTIFICACAO")["result"][0];
  const double second = call("/datasnap/rest/TMarvane/NextVal/ZENDA.SQ_NOTIFICACAO")["result"][0];
  EXPECT_GT(second, first);

  const std::string printers = call("/datasnap/rest/TMarvane/GetPrinters")["result"][0];
  EXPECT_NE(printers.find("Zebra_Camara\r\n"), std::string::npos) << printers;

  const std::string job = R"({"impressora":"Zebra_Camara","zpl":"^XA^FDCâmara 3^FS^XZ"})";
  // The relay answers {"result":[""]} and the stub receives the job body unchanged.
  auto relay =
      client->Post("/datasnap/rest/TMarvane/%22DoPrintServer%22", session, job, "application/json");
  ASSERT_TRUE(relay);
  EXPECT_EQ(relay->body, R"({"result":[""]})");
  EXPECT_EQ(json::parse(relayed), json::parse(job));

  auto queued = client->Post(
      "/datasnap/rest/TMarvane/Notificacao", session,
      R"({"assunto":"Turno iniciado","codigo_empresa":1,"upload_file":"","nome_arquivo":""})",
      "application/json");
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->status, 200) << queued->body;
  EXPECT_EQ(json::parse(queued->body)["result"][0]["status"], "OK");

  // stop() makes listen return; without it, join would block forever.
  print_server.stop();
  serving.join();
}

}  // namespace
