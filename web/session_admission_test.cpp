// Sessions: ids, admission and idle expiry.
#include "web/session_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace web {
namespace {

using namespace std::chrono_literals;

// Each id comes from 16 random bytes written as two uppercase hex digits per byte, so it is 32
// characters long; 200 draws with no repeat is a basic check on the randomness.
TEST(SessionManager, IdsAre128RandomBitsInHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = new_session_id();
    ASSERT_EQ(id.size(), 32u) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second) << "repeated id " << id;
  }
}

TEST(SessionManager, AdmissionDecidesWhetherASessionOpens) {
  SessionManager sessions;
  // The refused session is never registered, so the count stays at 0 and no place is used up.
  EXPECT_EQ(sessions.open([](Session&) { return false; }), nullptr);
  EXPECT_EQ(sessions.count(), 0u);

  auto session = sessions.open([](Session& s) {
    s.data().set("username", "DEMO");
    return true;
  });
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(sessions.count(), 1u);
  EXPECT_EQ(sessions.find(session->id()), session);
  EXPECT_EQ(sessions.find(session->id())->data().get("username"), "DEMO");
  EXPECT_EQ(sessions.find("not-a-session"), nullptr);
  EXPECT_EQ(sessions.find(""), nullptr);
}

TEST(SessionManager, DefaultIdleTimeoutIsTwentyMinutes) {
  SessionManager sessions;
  EXPECT_EQ(sessions.idle_timeout(), 20min);
  // create() stamps last_used_ when it registers the session, so remaining() starts just under 20
  // minutes; the 5 s margin allows for a slow test machine.
  auto session = sessions.create();
  const auto left = sessions.remaining(*session);
  EXPECT_LE(left, 20min);
  EXPECT_GT(left, 20min - 5s);
}

TEST(SessionManager, AnIdleSessionExpiresAndIsEnded) {
  SessionManager sessions(500ms);
  auto idle = sessions.create();
  const std::string idle_id = idle->id();
  std::weak_ptr<Session> idle_alive = idle;
  idle.reset();
  std::this_thread::sleep_for(700ms);
  auto fresh = sessions.create();  // not swept: it has just been used

  // Past the time-out the id is refused and the session with its data freed.
  EXPECT_EQ(sessions.find(idle_id), nullptr);
  EXPECT_TRUE(idle_alive.expired());
  EXPECT_EQ(sessions.find(fresh->id()), fresh);
  EXPECT_EQ(sessions.count(), 1u);
}

TEST(SessionManager, ACallRestartsTheIdleTime) {
  SessionManager sessions(10min);
  auto session = sessions.create();
  // The time-out is read on each check rather than stored per session, so lowering it to 300 ms
  // also applies to a session that already exists.
  sessions.set_idle_timeout(300ms);
  std::this_thread::sleep_for(200ms);
  sessions.touch(*session);
  // Without the touch only about 100 ms of the 300 ms would be left; touching restarts the count,
  // so well over 200 ms remains.
  EXPECT_GT(sessions.remaining(*session), 200ms);
}

TEST(SessionManager, OpeningASessionSweepsExpiredOnesWhenTheSweepIsDue) {
  SessionManager sessions(300ms);
  // A zero interval also resets next_sweep_, so every create() sweeps; after 500 ms all five
  // sessions are past 300 ms, and the sixth create() removes them, leaving 1.
  sessions.set_sweep_interval(0ms);
  for (int i = 0; i < 5; ++i) sessions.create();
  EXPECT_EQ(sessions.count(), 5u);
  std::this_thread::sleep_for(500ms);
  sessions.create();
  EXPECT_EQ(sessions.count(), 1u);
}

TEST(SessionManager, EndAllLeavesACallInProgressItsSession) {
  SessionManager sessions;
  auto in_call = sessions.create();
  sessions.create();
  // end_all() only removes the map's references; the caller's shared_ptr in_call keeps that
  // session alive.
  sessions.end_all();
  EXPECT_EQ(sessions.count(), 0u);
  EXPECT_EQ(sessions.find(in_call->id()), nullptr);
  // The caller's reference keeps the session usable until its call returns.
  in_call->data().set("database", "DEMO");
  EXPECT_EQ(in_call->data().get("database"), "DEMO");
}

TEST(SessionManager, RemainingTimeNeverGoesNegative) {
  SessionManager sessions(10ms);
  auto session = sessions.create();
  std::this_thread::sleep_for(30ms);
  // 30 ms of idle time against a 10 ms time-out gives -20 ms, which remaining() clamps to 0.
  EXPECT_EQ(sessions.remaining(*session), 0ms);
}

}  // namespace
}  // namespace web
