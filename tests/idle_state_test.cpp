// What the server gives back on its own: the memory of a large answer or
// request once it is done with it, and, while no request arrives, expired
// sessions and freed memory on its timer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "frame/memory_release.h"
#include "tests/support/test_server.h"
#include "tests/support/test_service.h"
#include "web/http_listener.h"
#include "web/session_manager.h"

namespace {

using namespace std::chrono_literals;

// True when a memory release runs within the time given.
bool released_within(std::uint64_t before, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (frame::memory_releases() > before) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(IdleState, MemoryIsGivenBackAfterALargeAnswerOrRequest) {
  web::HttpListener listener([](const web::HttpRequest& request) {
    web::HttpResponse r;
    if (request.target == "/grande") r.body.assign(8u << 20, 'x');
    return r;
  });
  listener.start("127.0.0.1", 0);
  httplib::Client client("127.0.0.1", listener.port());

  std::uint64_t before = frame::memory_releases();
  ASSERT_EQ(client.Get("/pequena")->status, 200);
  EXPECT_FALSE(released_within(before, 300ms)) << "a release after a small call";

  before = frame::memory_releases();
  ASSERT_EQ(client.Get("/grande")->body.size(), 8u << 20);
  EXPECT_TRUE(released_within(before, 2000ms)) << "no release after a large answer";

  before = frame::memory_releases();
  ASSERT_EQ(client.Post("/pequena", std::string(8u << 20, '{'), "application/json")->status, 200);
  EXPECT_TRUE(released_within(before, 2000ms)) << "no release after a large request";
  listener.stop();
}

TEST(IdleState, AQuietServerEndsExpiredSessionsAndGivesMemoryBack) {
  test_support::TestServer server(test_support::test_registry());
  auto& sessions = server.container().sessions();
  sessions.set_idle_timeout(300ms);
  sessions.set_sweep_interval(100ms);
  ASSERT_EQ(server.client()->Get("/datasnap/rest/TTeste/Nada")->status, 200);
  ASSERT_EQ(sessions.count(), 1u);
  const std::uint64_t before = frame::memory_releases();
  // No request from here on.
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (sessions.count() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sessions.count(), 0u);
  EXPECT_GT(frame::memory_releases(), before);
}

}  // namespace
