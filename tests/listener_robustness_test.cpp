// The listener against faulty and hostile peers over real sockets: fields the
// parser cannot hold, slow heads and stalled bodies, a full connection table,
// raw bytes that are not UTF-8 and NULs in arguments.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_server.h"
#include "tests/support/test_service.h"

namespace {

using nlohmann::json;
using test_support::TestServer;
using Clock = std::chrono::steady_clock;

// A raw connection that sends what the test says, when it says.
class RawPeer {
 public:
  // Connects to the loopback address at once, in the constructor. A failed connect only leaves
  // connected_ false; the descriptor is kept and the destructor closes it in either case.
  explicit RawPeer(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The int port is cast to 16 bits before htons puts it in network byte order.
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawPeer() { ::close(fd_); }
  bool connected() const { return connected_; }
  // Makes a single send call and returns true only if every byte went out in it, so a partial
  // write counts as a failure. MSG_NOSIGNAL makes a write to a connection the server already
  // closed return -1 instead of raising SIGPIPE, which would end the test process.
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // True when the server closed the connection within the time given
  // (whatever it sent before is kept in received()).
  bool closed_within(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    char buffer[4096];
    while (Clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms poll timeout means the deadline is checked at least that often. A timeout or a
      // poll error just goes round the loop again.
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // A recv of 0 is an orderly close. A negative result, such as a reset, is also taken as
      // closed.
      if (n <= 0) return true;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
  }
  const std::string& received() const { return received_; }

 private:
  int fd_;
  bool connected_ = false;
  std::string received_;
};

// Builds a chunked request with one two-byte chunk "{}", the final zero-size chunk and then one
// trailer field. The headers themselves stay small, so only the trailer can go over a limit. For
// example, name "T" and value "vv" end the request with "0\r\nT: vv\r\n\r\n".
std::string chunked_with_trailer(const std::string& method, const std::string& name,
                                 const std::string& value) {
  return method +
         " /datasnap/rest/TTeste/Nada HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\n{}\r\n0\r\n" +
         name + ": " + value + "\r\n\r\n";
}

TEST(ListenerRobustness, OversizedTrailerFieldsEndTheRequestNotTheServer) {
  TestServer server(test_support::test_registry());
  struct Case {
    const char* method;
    std::size_t name_bytes, value_bytes;
  };
  // Each case puts the bulk in either the name or the value, under both verbs. With 65,534 bytes
  // of value, the field line comes to 1 + 2 + 65,534 + 2 = 65,539 bytes.
  for (const Case c : {Case{"POST", 1, 65'534}, Case{"GET", 1, 65'534}, Case{"POST", 65'534, 1},
                       Case{"GET", 1, 70'000}, Case{"POST", 1, 300'000}}) {
    SCOPED_TRACE(std::string(c.method) + " name " + std::to_string(c.name_bytes) + " value " +
                 std::to_string(c.value_bytes));
    const std::string answer = test_support::raw_exchange(
        server.port(), chunked_with_trailer(c.method, std::string(c.name_bytes, 'T'),
                                            std::string(c.value_bytes, 'v')));
    // Only the cases under 100,000 bytes must get a 431. For the 300,000-byte value no particular
    // answer is required; only the call that follows must succeed.
    if (c.value_bytes < 100'000) {
      EXPECT_EQ(answer.rfind("HTTP/1.1 431 ", 0), 0u) << answer;
    }
    // After every case, an ordinary call shows the server itself is still serving.
    EXPECT_EQ(server.client()->Get("/datasnap/rest/TTeste/Nada")->status, 200);
  }
  // Many small trailer fields: past the header limit in all, refused as well.
  std::string trailers;
  // Each field alone is 15 to 19 bytes. For i from 0 to 5999 this adds up to 6000 × 15 + 22,890
  // digit bytes = 112,890 bytes of trailer.
  for (int i = 0; i < 6000; ++i) trailers += "T" + std::to_string(i) + ": 0123456789\r\n";
  const std::string many =
      "POST /datasnap/rest/TTeste/Nada HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
      "0\r\n" +
      trailers + "\r\n";
  EXPECT_EQ(test_support::raw_exchange(server.port(), many).rfind("HTTP/1.1 431 ", 0), 0u);
  EXPECT_EQ(server.client()->Get("/datasnap/rest/TTeste/Nada")->status, 200);
}

// raw_exchange returning "" means the connection closed with nothing sent. Any other target gets a
// default HttpResponse, which must come back as 200. The pair runs three times, so repeated throws
// must not wear the listener down.
TEST(ListenerRobustness, AnExceptionOnAConnectionEndsThatConnectionOnly) {
  // An answer header Beast cannot hold throws while the answer is written on
  // an I/O thread.
  web::HttpListener listener([](const web::HttpRequest& request) {
    web::HttpResponse r;
    if (request.target == "/enorme") r.headers.emplace("X-Enorme", std::string(70'000, 'x'));
    return r;
  });
  listener.start("127.0.0.1", 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(
        test_support::raw_exchange(listener.port(), "GET /enorme HTTP/1.1\r\nHost: x\r\n\r\n"), "");
    EXPECT_EQ(httplib::Client("127.0.0.1", listener.port()).Get("/")->status, 200);
  }
  listener.stop();
}

// Keep-alive is set to 60 s, so only the 1 s head and body deadlines can close these connections
// within the test.
TEST(ListenerRobustness, SlowHeadsAndStalledBodiesAreCutAtTheirDeadlines) {
  web::ListenerSettings settings;
  settings.keep_alive_seconds = 60;
  settings.header_timeout_seconds = 1;
  settings.body_progress_seconds = 1;
  TestServer server(test_support::test_registry(), "", settings);

  // A head trickling in a byte every 200 ms never completes.
  RawPeer trickle(server.port());
  ASSERT_TRUE(trickle.send("GET /datasnap/rest/TTeste/Nada HTTP/1.1\r\n"));
  const auto start = Clock::now();
  bool closed = false;
  // Sends one byte, then waits up to 200 ms for a close, so the head keeps growing. The 5 s bound
  // keeps the loop from running forever if no close ever comes.
  while (!closed && Clock::now() - start < std::chrono::seconds(5)) {
    trickle.send("X");
    closed = trickle.closed_within(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(closed);
  // A byte arrives about every 200 ms, so a timeout that restarts on each read would never fire.
  // Closing within 3 s therefore shows the 1 s limit is measured from the start of the head.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));

  // A body that stops arriving.
  RawPeer stalled(server.port());
  // Content-Length promises 100 bytes, but only 5 are sent, so the body stops making progress.
  ASSERT_TRUE(stalled.send(
      "POST /datasnap/rest/TTeste/Nada HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"a\":"));
  EXPECT_TRUE(stalled.closed_within(std::chrono::seconds(3)));

  // An idle keep-alive connection is not held to the header deadline.
  RawPeer idle(server.port());
  // No byte is sent for 1.8 s, which is longer than the 1 s header deadline. The connection must
  // stay open because no head has begun.
  EXPECT_FALSE(idle.closed_within(std::chrono::milliseconds(1800)));
  // The request carries no credentials, so it gets a 403. Any answer at all shows the idle
  // connection was still served.
  ASSERT_TRUE(idle.send("GET /datasnap/rest/TTeste/Nada HTTP/1.1\r\nHost: x\r\n\r\n"));
  // This call only gathers what arrives within 500 ms; its result is ignored.
  idle.closed_within(std::chrono::milliseconds(500));
  EXPECT_EQ(idle.received().rfind("HTTP/1.1 403 ", 0), 0u) << idle.received();
}

// The 60 s head deadline cannot free a slot during the test. A slot opens only when the full
// server closes a connection itself.
TEST(ListenerRobustness, AFullServerClosesIdleAndIncompleteConnectionsForANewTerminal) {
  web::ListenerSettings settings;
  settings.max_connections = 4;
  settings.keep_alive_seconds = 60;
  settings.header_timeout_seconds = 60;
  TestServer server(test_support::test_registry(), "", settings);

  // Two idle connections and two with an incomplete head fill the server.
  std::vector<std::unique_ptr<RawPeer>> hogs;
  for (int i = 0; i < 4; ++i) {
    hogs.push_back(std::make_unique<RawPeer>(server.port()));
    // Peers 0 and 1 send nothing. Peers 2 and 3 send part of a request line.
    if (i >= 2) hogs.back()->send("GET /datasnap/rest/TTe");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all four accepted
  // Terminals that stay connected: the idle ones go first, then the incomplete.
  std::vector<std::unique_ptr<httplib::Client>> terminals;
  // Each terminal's client stays in the vector, so its connection keeps holding a slot. The two of
  // them need two slots, and the checks below expect the two idle peers to be the ones closed.
  for (int terminal = 0; terminal < 2; ++terminal) {
    terminals.push_back(server.client());
    auto answer = terminals.back()->Get("/datasnap/rest/TTeste/Nada");
    ASSERT_TRUE(answer) << "terminal " << terminal;
    EXPECT_EQ(answer->status, 200);
  }
  EXPECT_TRUE(hogs[0]->closed_within(std::chrono::milliseconds(200)));
  EXPECT_TRUE(hogs[1]->closed_within(std::chrono::milliseconds(200)));
  EXPECT_FALSE(hogs[2]->closed_within(std::chrono::milliseconds(200)));
  // Clearing both vectors closes every connection. The 200 ms sleep gives the server time to
  // notice and free the slots.
  hogs.clear();
  terminals.clear();

  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // This time all four peers hold incomplete heads, so no idle connection is left to close. The
  // new terminal must still be served.
  for (int i = 0; i < 4; ++i) {
    hogs.push_back(std::make_unique<RawPeer>(server.port()));
    hogs.back()->send("GET /datasnap/rest/TTe");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto answer = server.client()->Get("/datasnap/rest/TTeste/Nada");
  ASSERT_TRUE(answer) << "a terminal when only incomplete heads hold the server";
  EXPECT_EQ(answer->status, 200);
}

// A raw exchange lets the bytes reach the server unencoded. 0xE9 is a lead byte with no
// continuation bytes, 0xC3 is followed by '(' rather than a continuation byte, and %E9 decodes to
// the same lone byte. Each must get a 400.
TEST(ListenerRobustness, RawBytesThatAreNotUtf8AndNulsInArguments) {
  TestServer server(test_support::test_registry());
  auto client = server.client();
  const std::string auth = "Authorization: Basic REVNTzpkZW1v\r\n";  // DEMO:demo
  for (const std::string path :
       {"/datasnap/rest/TTeste/Texto/caf\xE9", "/datasnap/rest/TTeste/Texto/\xC3\x28",
        "/datasnap/rest/TTeste/Texto/%E9"}) {
    const std::string answer =
        test_support::raw_exchange(server.port(), "GET " + path + " HTTP/1.1\r\nHost: x\r\n" +
                                                      auth + "Connection: close\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 ", 0), 0u) << answer;
  }
  // The same character, correctly UTF-8 encoded and percent-encoded, is accepted.
  auto accented = client->Get("/datasnap/rest/TTeste/Texto/caf%C3%A9");
  EXPECT_EQ(accented->status, 200);

  // The whole operator message, NUL included, in body and reason.
  auto failed = client->Get("/datasnap/rest/TTeste/Falha/14%2F12%2F2026%00junk");
  ASSERT_TRUE(failed);
  EXPECT_EQ(json::parse(failed->body)["error"], std::string("14/12/2026\0junk", 15));
  EXPECT_NE(failed->body.find("\\u0000junk"), std::string::npos) << failed->body;
  auto with_reason = client->Get("/datasnap/rest/TTeste/FalhaComStatus/a%00b/false");
  ASSERT_TRUE(with_reason);
  // The reason phrase shows the NUL as a space, while the JSON body keeps the three bytes 'a',
  // NUL, 'b'.
  EXPECT_EQ(with_reason->reason, "a b");
  EXPECT_EQ(json::parse(with_reason->body)["error"], std::string("a\0b", 3));
}

}  // namespace
