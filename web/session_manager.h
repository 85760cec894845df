// Sessions of the REST layer: a session id (128 bits from the CSPRNG), the
// session data, and one service-module instance per class, all freed together
// when the session has been idle for the time-out or the host stops.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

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

class SessionManager {
 public:
  using Clock = std::chrono::steady_clock;
  explicit SessionManager(std::chrono::milliseconds idle_timeout = std::chrono::minutes(20));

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
  // Ends the sessions idle for longer than the time-out.
  void end_expired();
  std::size_t count() const;

  void set_idle_timeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds idle_timeout() const;

 private:
  void register_session(const std::shared_ptr<Session>& session);

  mutable std::mutex mutex_;
  std::chrono::milliseconds idle_timeout_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
};

// A new session id: 128 random bits from the operating system's CSPRNG, as hex.
std::string new_session_id();

}  // namespace web
