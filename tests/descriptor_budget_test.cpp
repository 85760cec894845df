// A server at a descriptor limit of 1,024 (still a common default) among
// more idle and trickling connections than it has descriptors: the
// connection cap fits the descriptors, so the shedding of idle connections
// runs before accept() fails, and a terminal is answered within a second.
// The server runs in a process of its own with that limit; the crowd and the
// terminal in another.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_server.h"
#include "tests/support/test_service.h"

namespace {

using Clock = std::chrono::steady_clock;

// Flushes stderr by hand because _exit skips stdio flushing and destructors, which keeps the
// forked child from running the parent's cleanup.
[[noreturn]] void finish(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "%s\n", what.c_str());
  std::fflush(stderr);
  ::_exit(ok ? 0 : 1);
}

// The soft limit is clamped to the hard limit, because setrlimit refuses a soft limit above the
// hard one.
void set_descriptor_limit(rlim_t soft) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min(soft, limit.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Serves until the crowd's end of `stop` closes; writes its port to `ready`.
[[noreturn]] void serve(int ready, int stop) {
  // Set before the server is built so that the server sees 1024 descriptors.
  set_descriptor_limit(1024);
  {
    test_support::TestServer server(test_support::test_registry());
    const int port = server.port();
    if (::write(ready, &port, sizeof port) != sizeof port) finish(false, "no port written");
    char byte;
    // Blocks until EOF, which comes only once every write end of stop is closed. This is why the
    // child closes its copy of stop[1] right after the fork.
    while (::read(stop, &byte, 1) > 0) {
    }
  }
  finish(true, "");
}

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The child process serves and the parent process runs the crowd. Each side closes the pipe ends
// it does not use.
[[noreturn]] void crowd_and_terminal() {
  int ready[2], stop[2];
  if (::pipe(ready) != 0 || ::pipe(stop) != 0) finish(false, "no pipes");
  const pid_t server = ::fork();
  if (server == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    serve(ready[1], stop[0]);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  int port = 0;
  if (::read(ready[0], &port, sizeof port) != sizeof port)
    finish(false, "the server did not start");

  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // The crowd raises its own limit to the hard maximum so it can hold more than 2200 sockets.
  set_descriptor_limit(limit.rlim_max);
  std::vector<int> silent, trickling;
  // 1100 silent connections, more than the server's 1024 descriptors.
  for (int i = 0; i < 1100; ++i) silent.push_back(connect_to(port));
  // 1100 more connections each send a request line but never finish their headers.
  for (int i = 0; i < 1100; ++i) {
    trickling.push_back(connect_to(port));
    const std::string start = "GET /datasnap/rest/TTeste/Nada HTTP/1.1\r\n";
    ::send(trickling.back(), start.data(), start.size(), MSG_NOSIGNAL);
  }
  std::atomic<bool> done{false};
  // Each trickling socket gets one byte every 300 ms, so it never stays idle for long.
  std::thread trickle([&] {
    while (!done) {
      for (int fd : trickling) ::send(fd, "X", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });

  bool ok = true;
  std::string what;
  // Each of the three terminals must get a 200 within one second. The loop stops at the first
  // failure.
  for (int terminal = 0; terminal < 3 && ok; ++terminal) {
    httplib::Client client("127.0.0.1", port);
    client.set_basic_auth("DEMO", "demo");
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    const auto start = Clock::now();
    auto answer = client.Get("/datasnap/rest/TTeste/Nada");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (!answer || answer->status != 200 || took > std::chrono::seconds(1)) {
      ok = false;
      what = "terminal " + std::to_string(terminal) + ": " +
             (answer ? std::to_string(answer->status) : httplib::to_string(answer.error())) +
             " after " + std::to_string(took.count()) + " ms";
    }
  }
  // The trickle thread is stopped before its sockets are closed.
  done = true;
  trickle.join();
  for (int fd : silent) ::close(fd);
  for (int fd : trickling) ::close(fd);
  ::close(stop[1]);
  int status = 0;
  ::waitpid(server, &status, 0);
  finish(ok, what);
}

// The threadsafe style runs the death test in a freshly started child, which suits a body that
// forks and starts threads.
TEST(DescriptorBudget, ATerminalIsAnsweredAmongSilentAndTricklingCrowds) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(crowd_and_terminal(), ::testing::ExitedWithCode(0), "");
}

// With 1024 descriptors, the cap is what remains after the reserved descriptors and 32 workers'
// shares. With 100,000 descriptors, max_connections (1024) bounds it. With 10 descriptors, the cap
// does not fall below 1.
TEST(DescriptorBudget, TheConnectionCapFitsTheDescriptorLimit) {
  web::ListenerSettings settings;
  settings.worker_threads = 32;
  settings.max_connections = 1024;
  EXPECT_EQ(web::connection_cap(settings, 1024),
            1024 - web::kReservedDescriptors - 32 * web::kDescriptorsPerWorker);
  EXPECT_EQ(web::connection_cap(settings, 100'000), 1024);
  EXPECT_EQ(web::connection_cap(settings, 10), 1);
}

}  // namespace
