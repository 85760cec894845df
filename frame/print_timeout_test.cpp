// A CUPS server or print server that takes the connection and never answers
// holds a call only for the print timeout; then the print fails with the
// printer's message.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "frame/error.h"
#include "frame/label_printer.h"
#include "frame/print_server_relay.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A listening socket that nobody serves: the system completes every
// connection, and nothing is ever read or written.
class SilentServer {
 public:
  SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), length);
    ::listen(fd_, 16);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// The message step() raised (empty when it returned), or "still waiting"
// when it did not end within limit: it is left running on its own thread.
std::string outcome_within(std::chrono::seconds limit, std::function<void()> step) {
  auto done = std::make_shared<std::promise<std::string>>();
  auto result = done->get_future();
  std::thread([done, step = std::move(step)] {
    try {
      step();
      done->set_value("");
    } catch (const std::exception& e) {
      done->set_value(e.what());
    }
  }).detach();
  if (result.wait_for(limit) != std::future_status::ready) return "still waiting";
  return result.get();
}

TEST(PrintTimeout, ASilentCupsServerFailsThePrintAfterTheTimeout) {
  const SilentServer silent;
  const frame::LabelPrinter printer("127.0.0.1:" + std::to_string(silent.port()),
                                    frame::LabelEncoding::Utf8, 1);
  const auto start = Clock::now();
  EXPECT_EQ(outcome_within(20s, [&] { printer.print("Zebra_Abate", "^XA^XZ"); }),
            frame::LabelPrinter::kOpenFailed);
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(outcome_within(20s,
                           [&] {
                             if (!printer.printers().empty())
                               throw std::runtime_error("printers listed");
                           }),
            "");
}

TEST(PrintTimeout, ASilentPrintServerFailsTheRelayAfterTheTimeout) {
  const SilentServer silent;
  const auto start = Clock::now();
  const std::string message = outcome_within(
      20s, [&] { frame::relay_print_job("127.0.0.1", std::to_string(silent.port()), "{}", 1); });
  EXPECT_NE(message, "") << "a silent print server was taken for a print";
  EXPECT_NE(message, "still waiting");
  EXPECT_LT(Clock::now() - start, 10s);
}

}  // namespace
