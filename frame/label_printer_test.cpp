// Label printing against a private CUPS daemon with two fake label printers:
// the queue list, exact-name routing, the default fallback and the failure
// when the server has no queue at all.
#include "frame/label_printer.h"

#include <gtest/gtest.h>

#include <memory>

#include "frame/error.h"
#include "tests/support/cups_daemon.h"

namespace {

using namespace std::chrono_literals;
using test_support::CupsDaemon;
using test_support::FakeLabelPrinter;

// The socket backend can take a few seconds to reach a printer (it retries
// a refused first connection after five seconds).
constexpr auto kJobTimeout = 30s;

class LabelPrinterTest : public ::testing::Test {
 protected:
  // One daemon for the suite: starting cupsd and creating queues is the slow
  // part, and the tests only add jobs.
  static void SetUpTestSuite() {
    daemon_ = std::make_unique<CupsDaemon>();
    expedicao_ = std::make_unique<FakeLabelPrinter>();
    abate_ = std::make_unique<FakeLabelPrinter>();
    daemon_->add_queue("Zebra_Expedicao", expedicao_->uri());
    daemon_->add_queue("Zebra_Abate", abate_->uri());
    daemon_->set_default("Zebra_Abate");
  }
  static void TearDownTestSuite() {
    daemon_.reset();
    expedicao_.reset();
    abate_.reset();
  }

  static inline std::unique_ptr<CupsDaemon> daemon_;
  static inline std::unique_ptr<FakeLabelPrinter> expedicao_;
  static inline std::unique_ptr<FakeLabelPrinter> abate_;
};

TEST_F(LabelPrinterTest, ListsTheServersQueues) {
  frame::LabelPrinter printer(daemon_->socket_path());
  EXPECT_EQ(printer.printers(), (std::vector<std::string>{"Zebra_Abate", "Zebra_Expedicao"}));
}

TEST_F(LabelPrinterTest, RoutesByExactNameAndFallsBackToTheDefault) {
  frame::LabelPrinter printer(daemon_->socket_path(), frame::LabelEncoding::Utf8);
  // Accents in UTF-8 and ZPL control characters must pass untouched.
  const std::string label = "^XA^FO50,50^FDCarcaça nº 12 - Açougue^FS^XZ";

  printer.print("Zebra_Expedicao", label);
  auto jobs = expedicao_->wait_for_jobs(1, kJobTimeout);
  ASSERT_EQ(jobs.size(), 1u) << daemon_->log();
  EXPECT_EQ(jobs[0], label + "\r\n");

  // Letter case counts: this name is no queue, so the default prints it.
  printer.print("zebra_expedicao", "^XA^FDpadrao^FS^XZ");
  jobs = abate_->wait_for_jobs(1, kJobTimeout);
  ASSERT_EQ(jobs.size(), 1u) << daemon_->log();
  EXPECT_EQ(jobs[0], "^XA^FDpadrao^FS^XZ\r\n");
  EXPECT_EQ(expedicao_->jobs().size(), 1u);
}

TEST(LabelPrinterWithoutQueues, FailsToOpenThePrinter) {
  CupsDaemon daemon;
  frame::LabelPrinter printer(daemon.socket_path());
  EXPECT_TRUE(printer.printers().empty());
  try {
    printer.print("Zebra_Expedicao", "^XA^XZ");
    FAIL() << "printing without any queue succeeded";
  } catch (const frame::Error& e) {
    EXPECT_STREQ(e.what(), "Problemas ao abrir a porta da impressora !");
  }
}

}  // namespace
