// Sessions of the REST layer: a session id (128 bits from the CSPRNG), the
// session data, and one service-module instance per class, all freed together
// when the session has been idle for the time-out or the host stops. Their
// number is capped, and a session idle for a shorter time gives its database
// connections back (they open again on the next call).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "frame/service.h"

namespace web {

class Session {
 public:
  explicit Session(std::string id) : id_(std::move(id)) {}
  const std::string& id() const { return id_; }
  frame::SessionData& data() { return data_; }

  // Calls of one session run one at a time: the module instances and their
  // connections are not shared between threads.
  std::mutex& call_mutex() { return call_mutex_; }

  // The session's instance of a service-module class, or nullptr. Only under
  // call_mutex().
  frame::ServiceModule* instance(const std::string& class_name) const;
  frame::ServiceModule& keep_instance(const std::string& class_name,
                                      std::unique_ptr<frame::ServiceModule> module);

 private:
  friend class SessionManager;
  std::string id_;
  frame::SessionData data_;
  std::mutex call_mutex_;
  std::map<std::string, std::unique_ptr<frame::ServiceModule>> instances_;
  std::chrono::steady_clock::time_point last_used_;
};

// Raised when a session would pass the configured number of open sessions;
// the message is what the terminal shows.
class SessionLimitReached : public std::runtime_error {
 public:
  explicit SessionLimitReached(std::size_t max_sessions);
};

class SessionManager {
 public:
  using Clock = std::chrono::steady_clock;
  explicit SessionManager(std::chrono::milliseconds idle_timeout = std::chrono::minutes(20));

  // Both throw SessionLimitReached when max_sessions() are open and none of
  // them has expired.
  std::shared_ptr<Session> create();
  // Opens a session only if admit() accepts it (the authentication handler
  // fills its data); nullptr otherwise.
  std::shared_ptr<Session> open(const std::function<bool(Session&)>& admit);
  // The live session with this id, touched; nullptr when unknown or expired
  // (an expired session is ended here).
  std::shared_ptr<Session> find(const std::string& id);
  // Marks the end of a call: the idle time counts from here.
  void touch(Session& session);
  std::chrono::milliseconds remaining(const Session& session) const;

  // Ends every session; instances still inside a call are freed when it returns.
  void end_all();
  // Ends the sessions idle for longer than the time-out and closes the
  // database connections of those idle for longer than connection_idle().
  // Opening and finding sessions run it once per sweep interval, so that its
  // cost (a walk over every session) does not grow each call.
  void end_expired();
  std::size_t count() const;

  void set_idle_timeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds idle_timeout() const;
  void set_max_sessions(std::size_t max_sessions);
  std::size_t max_sessions() const;
  // Zero: connections stay open for the session's life.
  void set_connection_idle(std::chrono::milliseconds idle);
  std::chrono::milliseconds connection_idle() const;
  void set_sweep_interval(std::chrono::milliseconds interval);

 private:
  void register_session(const std::shared_ptr<Session>& session);
  // Sweeps when the interval has passed since the last sweep (or always).
  void sweep(bool always);
  bool full() const;  // under mutex_

  mutable std::mutex mutex_;
  std::chrono::milliseconds idle_timeout_;
  std::size_t max_sessions_ = 2000;
  std::chrono::milliseconds connection_idle_ = std::chrono::minutes(5);
  std::chrono::milliseconds sweep_interval_ = std::chrono::seconds(10);
  Clock::time_point next_sweep_{};
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
};

// A new session id: 128 random bits from the operating system's CSPRNG, as hex.
std::string new_session_id();

}  // namespace web
