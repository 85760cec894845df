// Sessions of the REST layer.
#include "web/session_manager.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace web {

frame::ServiceModule* Session::instance(const std::string& class_name) const {
  auto it = instances_.find(class_name);
  return it == instances_.end() ? nullptr : it->second.get();
}

frame::ServiceModule& Session::keep_instance(const std::string& class_name,
                                             std::unique_ptr<frame::ServiceModule> module) {
  auto& slot = instances_[class_name];
  slot = std::move(module);
  return *slot;
}

std::string new_session_id() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("The random number generator failed to make a session id");
  static const char* hex = "0123456789ABCDEF";
  std::string id;
  id.reserve(32);
  for (unsigned char b : bytes) {
    id.push_back(hex[b >> 4]);
    id.push_back(hex[b & 0xF]);
  }
  return id;
}

SessionManager::SessionManager(std::chrono::milliseconds idle_timeout)
    : idle_timeout_(idle_timeout) {}

std::shared_ptr<Session> SessionManager::open(const std::function<bool(Session&)>& admit) {
  auto session = std::make_shared<Session>(new_session_id());
  if (!admit(*session)) return nullptr;
  register_session(session);
  return session;
}

std::shared_ptr<Session> SessionManager::create() {
  auto session = std::make_shared<Session>(new_session_id());
  register_session(session);
  return session;
}

void SessionManager::register_session(const std::shared_ptr<Session>& session) {
  session->last_used_ = Clock::now();
  // Opening sessions is rare next to calls: sweep the idle ones here.
  end_expired();
  std::lock_guard lock(mutex_);
  sessions_.emplace(session->id(), session);
}

std::shared_ptr<Session> SessionManager::find(const std::string& id) {
  std::shared_ptr<Session> ended;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  if (Clock::now() - it->second->last_used_ > idle_timeout_) {
    ended = std::move(it->second);
    sessions_.erase(it);
    return nullptr;
  }
  it->second->last_used_ = Clock::now();
  return it->second;
}

void SessionManager::touch(Session& session) {
  std::lock_guard lock(mutex_);
  session.last_used_ = Clock::now();
}

std::chrono::milliseconds SessionManager::remaining(const Session& session) const {
  std::lock_guard lock(mutex_);
  auto left = idle_timeout_ - std::chrono::duration_cast<std::chrono::milliseconds>(
                                  Clock::now() - session.last_used_);
  return left.count() < 0 ? std::chrono::milliseconds(0) : left;
}

void SessionManager::end_all() {
  std::map<std::string, std::shared_ptr<Session>> ended;
  {
    std::lock_guard lock(mutex_);
    ended.swap(sessions_);
  }
}

void SessionManager::end_expired() {
  std::vector<std::shared_ptr<Session>> expired;
  std::lock_guard lock(mutex_);
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (Clock::now() - it->second->last_used_ > idle_timeout_) {
      expired.push_back(std::move(it->second));
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t SessionManager::count() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

void SessionManager::set_idle_timeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  idle_timeout_ = timeout;
}

std::chrono::milliseconds SessionManager::idle_timeout() const {
  std::lock_guard lock(mutex_);
  return idle_timeout_;
}

}  // namespace web
