// Printing labels through the component against a private CUPS daemon: the
// bytes each encoding sends, the message of each failing step or the first
// step's message for all, and sessions printing at once on different queues.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "frame/cp1252.h"
#include "frame/error.h"
#include "frame/ini_file.h"
#include "frame/labels.h"
#include "frame/settings.h"
#include "tests/support/cups_daemon.h"

namespace {

using namespace std::chrono_literals;
using frame::PrintFailures;
using test_support::CupsDaemon;
using test_support::FakeLabelPrinter;

// The socket backend can take a few seconds to reach a printer.
constexpr auto kJobTimeout = 60s;

// Builds settings that point the component at the test daemon's socket, with only the label
// encoding chosen. Every other field keeps its default, so each test varies just these two values.
frame::ServerSettings settings_for(const CupsDaemon& daemon, frame::LabelEncoding encoding) {
  frame::ServerSettings settings;
  settings.cups_server = daemon.socket_path();
  settings.label_encoding = encoding;
  return settings;
}

// Prints once on the first queue and reduces the outcome to one string: the thrown frame::Error's
// message, or "printed" when print_label returns. This lets a table compare one value per case.
// Any other exception type is not caught and fails the test.
std::string failure(const frame::ServerSettings& settings, const std::string& text,
                    PrintFailures failures) {
  try {
    frame::print_label(settings, "Zebra_Abate", text, failures);
  } catch (const frame::Error& e) {
    return e.message();
  }
  return "printed";
}

TEST(Cp1252, ConvertsWhatTheCodePageHasAndMarksTheRest) {
  // The expected string is split after each hex escape because a following hex digit such as "a"
  // would otherwise be read as part of the escape. Each character outside the code page becomes
  // one "?", whether it took two UTF-8 bytes or three.
  EXPECT_EQ(frame::utf8_to_cp1252("^FDCarcaça nº 12 € Ω 中 ^FS"),
            "^FDCarca\xE7"
            "a n\xBA 12 \x80 ? ? ^FS");
  // Each of these five characters becomes a single byte in the 0x80–0x9F range, the part of the
  // code page beyond ASCII and Latin-1.
  EXPECT_EQ(frame::utf8_to_cp1252("Š‰—™Ÿ"), "\x8A\x89\x97\x99\x9F");
  // Bytes that are not UTF-8 cannot be guessed: each one is a "?".
  EXPECT_EQ(frame::utf8_to_cp1252("a\xC3(b\xFF"), "a?(b?");
}

TEST(LabelPrinting, EncodingIsCp1252UnlessTheSettingsSayUtf8) {
  const auto encoding_of = [](const std::string& ini_text) {
    const std::string path = ::testing::TempDir() + "labels-config.ini";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before load reads it.
    std::ofstream(path) << ini_text;
    return frame::ServerSettings::load(frame::IniFile(path), "").label_encoding;
  };
  // An empty file has no [Printing] section, and the setting falls back to the code page.
  EXPECT_EQ(encoding_of(""), frame::LabelEncoding::Cp1252);
  EXPECT_EQ(encoding_of("[Printing]\nLabelEncoding=CP1252\n"), frame::LabelEncoding::Cp1252);
  // Only this spelling, lower case and hyphenated, is shown selecting UTF-8; "CP1252" on the line
  // above selects the code page.
  EXPECT_EQ(encoding_of("[Printing]\nLabelEncoding=utf-8\n"), frame::LabelEncoding::Utf8);
}

TEST(LabelPrinting, EachEncodingSendsItsBytesToTheNamedQueue) {
  CupsDaemon daemon;
  FakeLabelPrinter abate, expedicao;
  daemon.add_queue("Zebra_Abate", abate.uri());
  daemon.add_queue("Zebra_Expedicao", expedicao.uri());
  // The default is the other queue, so the last step can tell a fallback to the default apart from
  // a print on the first queue.
  daemon.set_default("Zebra_Expedicao");
  const std::string label = "^XA^FDCarcaça 12 - 155,3 kg € Ω^FS^XZ";

  frame::print_label(settings_for(daemon, frame::LabelEncoding::Cp1252), "Zebra_Abate", label);
  // wait_for_jobs takes the total count seen so far, 1 and then 2, because earlier jobs stay in
  // the list. That is why the second job is read at index 1.
  auto jobs = abate.wait_for_jobs(1, kJobTimeout);
  ASSERT_EQ(jobs.size(), 1u) << daemon.log();
  // Besides the conversion, the job ends with "\r\n" that the label text does not contain.
  EXPECT_EQ(jobs[0],
            "^XA^FDCarca\xE7"
            "a 12 - 155,3 kg \x80 ?^FS^XZ\r\n");

  frame::print_label(settings_for(daemon, frame::LabelEncoding::Utf8), "Zebra_Abate", label);
  jobs = abate.wait_for_jobs(2, kJobTimeout);
  ASSERT_EQ(jobs.size(), 2u) << daemon.log();
  // With Utf8 the label bytes pass unchanged; only the "\r\n" is added.
  EXPECT_EQ(jobs[1], label + "\r\n");

  // An unknown name prints on the default queue.
  frame::print_label(settings_for(daemon, frame::LabelEncoding::Utf8), "Zebra_Desossa", "^XA^XZ");
  jobs = expedicao.wait_for_jobs(1, kJobTimeout);
  ASSERT_EQ(jobs.size(), 1u) << daemon.log();
  EXPECT_EQ(jobs[0], "^XA^XZ\r\n");
}

TEST(LabelPrinting, EachFailingStepHasItsMessageOrTheFirstOnesForAll) {
  // A daemon refusing requests past 1 KiB: a label a little longer is
  // refused when its job is closed, one far longer while it is written.
  CupsDaemon daemon("MaxRequestSize 1024\n");
  FakeLabelPrinter abate;
  daemon.add_queue("Zebra_Abate", abate.uri());
  const auto settings = settings_for(daemon, frame::LabelEncoding::Utf8);
  // 3 + 1500 + 3 = 1506 bytes, just over the 1024-byte limit.
  const std::string closing = "^XA" + std::string(1500, 'x') + "^XZ";
  // 16u << 20 is 16,777,216 bytes, far past the limit, so the refusal comes before the job is
  // closed.
  const std::string writing = "^XA" + std::string(16u << 20, 'x') + "^XZ";

  struct Case {
    const char* what;
    frame::ServerSettings settings;
    std::string text;
    PrintFailures failures;
    const char* message;
  };
  // A default settings object whose socket path has nothing listening behind it, so the very first
  // step fails.
  frame::ServerSettings nowhere;
  nowhere.cups_server = daemon.socket_path() + ".absent";
  // The three ByStep cases expect one message per failing step. The three AllAsOpen cases expect
  // the opening message for the same three failures.
  const Case cases[] = {
      {"no print server", nowhere, "^XA^XZ", PrintFailures::ByStep,
       "Problemas ao abrir a porta da impressora !"},
      {"refused on write", settings, writing, PrintFailures::ByStep,
       "Problemas ao enviar dados para a impressora !"},
      {"refused on close", settings, closing, PrintFailures::ByStep,
       "Problemas ao fechar a conexão com a impressora !"},
      {"write as open", settings, writing, PrintFailures::AllAsOpen,
       "Problemas ao abrir a porta da impressora !"},
      {"close as open", settings, closing, PrintFailures::AllAsOpen,
       "Problemas ao abrir a porta da impressora !"},
      {"no server as open", nowhere, "^XA^XZ", PrintFailures::AllAsOpen,
       "Problemas ao abrir a porta da impressora !"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure(c.settings, c.text, c.failures), c.message) << c.what << "\n" << daemon.log();
  // No case's label reaches the printer, not even the ones refused only at close.
  EXPECT_TRUE(abate.jobs().empty());
}

TEST(LabelPrinting, SessionsPrintingAtOnceKeepToTheirOwnQueues) {
  CupsDaemon daemon;
  FakeLabelPrinter abate, expedicao;
  daemon.add_queue("Zebra_Abate", abate.uri());
  daemon.add_queue("Zebra_Expedicao", expedicao.uri());
  const auto settings = settings_for(daemon, frame::LabelEncoding::Cp1252);
  constexpr int kJobs = 50;
  // Both threads share one const settings object and differ only in the queue name, which is also
  // written into each label so a job on the wrong queue is detected.
  const auto print_all = [&](const std::string& queue) {
    for (int i = 0; i < kJobs; ++i)
      frame::print_label(settings, queue, "^XA^FD" + queue + " " + std::to_string(i) + "^FS^XZ");
  };
  std::thread first(print_all, "Zebra_Abate");
  std::thread second(print_all, "Zebra_Expedicao");
  first.join();
  second.join();

  // Order within a queue is not checked; each printer's jobs go into a set. With exactly 50 jobs
  // and all 50 distinct texts found, every label arrived once and only on its own queue.
  for (auto [printer, queue] :
       {std::pair{&abate, "Zebra_Abate"}, std::pair{&expedicao, "Zebra_Expedicao"}}) {
    const auto jobs = printer->wait_for_jobs(kJobs, kJobTimeout);
    ASSERT_EQ(jobs.size(), static_cast<std::size_t>(kJobs)) << queue << "\n" << daemon.log();
    std::set<std::string> seen(jobs.begin(), jobs.end());
    for (int i = 0; i < kJobs; ++i)
      EXPECT_TRUE(
          seen.count("^XA^FD" + std::string(queue) + " " + std::to_string(i) + "^FS^XZ\r\n"))
          << queue << " job " << i;
  }
}

}  // namespace
