// TProducao printing over HTTP to a private CUPS daemon: each job reaches the
// queue the terminal names with the label's exact bytes, an empty label
// prints nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

#include "services/registry.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

using namespace std::chrono_literals;

class ProducaoImpressao : public ::testing::Test {
 protected:
  // The constructor body runs after every member is built, so the seed loads into a database the
  // server already points at. Expedição is made the default queue, so a job sent to the default
  // instead of the named Desossa queue lands on the wrong fake printer.
  ProducaoImpressao() {
    test_support::run_sql(*database.connect(),
                          test_support::read_seed_file("services/production/cases/seed.sql"));
    cups.add_queue("Zebra_Desossa", desossa.uri());
    cups.add_queue("Zebra_Expedicao", expedicao.uri());
    cups.set_default("Zebra_Expedicao");
  }

  int get(const std::string& path) {
    // A missing response records a failure but returns status 0, so the calling assertion fails
    // too and the test goes on.
    const auto r = client->Get("/datasnap/rest/TProducao/" + path);
    EXPECT_TRUE(r);
    return r ? r->status : 0;
  }

  // Members are built in declaration order. cups and database come before server, because the
  // server settings read cups.socket_path() and database.path().
  test_support::CupsDaemon cups;
  test_support::FakeLabelPrinter desossa;
  test_support::FakeLabelPrinter expedicao;
  test_support::TestDatabase database;
  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                database.path() + "\n[Printing]\nCupsServer=" + cups.socket_path() +
                                "\n"};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
};

TEST_F(ProducaoImpressao, EachJobReachesTheNamedQueueWithTheLabelsBytes) {
  EXPECT_EQ(get("DoPrintEtiquetaOP/700/7001/Zebra_Desossa"), 200);
  // "%5E" is '^', so the path carries the label "^XA^FDP7101^FS^XZ" as its last segment.
  EXPECT_EQ(get("DoPrint/Zebra_Expedicao/%5EXA%5EFDP7101%5EFS%5EXZ"), 200);
  const auto na_desossa = desossa.wait_for_jobs(1, 20s);
  const auto na_expedicao = expedicao.wait_for_jobs(1, 20s);
  ASSERT_EQ(na_desossa.size(), 1u);
  ASSERT_EQ(na_expedicao.size(), 1u);
  // Template 7001 merged with key 700 gives two lines, each ending in CRLF.
  EXPECT_EQ(na_desossa[0], "^XA^FDOP traseiro CCO^FS\r\n^FD700/700^FS^XZ\r\n");
  EXPECT_EQ(na_expedicao[0], "^XA^FDP7101^FS^XZ\r\n");
}

TEST_F(ProducaoImpressao, AnEmptyLabelPrintsNothing) {
  EXPECT_EQ(get("DoPrint/Zebra_Desossa/"), 200);
  // A template with an empty body merges to an empty text.
  EXPECT_EQ(get("DoPrintEtiquetaOP/700/7007/Zebra_Desossa"), 200);
  EXPECT_EQ(get("DoPrint/Zebra_Desossa/%5EXA%5EXZ"), 200);
  // The test waits for two jobs but expects one. Neither empty input may print, so only "^XA^XZ"
  // arrives within the 5 seconds.
  const auto jobs = desossa.wait_for_jobs(2, 5s);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], "^XA^XZ\r\n");
}

}  // namespace
