// Sessions of the REST layer.
#include "web/session_manager.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace web {

// Uses find, not operator[], so asking about an unknown class never inserts an empty slot.
frame::ServiceModule* Session::instance(const std::string& class_name) const {
  auto it = instances_.find(class_name);
  return it == instances_.end() ? nullptr : it->second.get();
}

frame::ServiceModule& Session::keep_instance(const std::string& class_name,
                                             std::unique_ptr<frame::ServiceModule> module) {
  // operator[] creates the slot if needed; keeping a second instance of the same class destroys
  // the first one, and any reference to it becomes invalid.
  auto& slot = instances_[class_name];
  slot = std::move(module);
  return *slot;
}

std::string new_session_id() {
  // 16 bytes give 32 hex characters. RAND_bytes returns 1 only on success; any other result throws
  // rather than hand out an id built from uninitialised bytes.
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("The random number generator failed to make a session id");
  static const char* hex = "0123456789ABCDEF";
  std::string id;
  id.reserve(32);
  for (unsigned char b : bytes) {
    // The high nibble is written first, so byte 0xA7 becomes "A7".
    id.push_back(hex[b >> 4]);
    id.push_back(hex[b & 0xF]);
  }
  return id;
}

SessionLimitReached::SessionLimitReached(std::size_t max_sessions)
    : std::runtime_error("O servidor atingiu o limite de " + std::to_string(max_sessions) +
                         " sessões abertas; tente novamente em alguns minutos") {}

SessionManager::SessionManager(std::chrono::milliseconds idle_timeout)
    : idle_timeout_(idle_timeout) {}

std::shared_ptr<Session> SessionManager::open(const std::function<bool(Session&)>& admit) {
  // The capacity check runs before admit(), so when the server is full admit() never runs and the
  // caller gets SessionLimitReached instead of nullptr.
  sweep(false);
  {
    std::unique_lock lock(mutex_);
    if (full()) {
      // Expired sessions may still hold places: free them before refusing.
      lock.unlock();
      sweep(true);
      lock.lock();
      if (full()) throw SessionLimitReached(max_sessions_);
    }
  }
  auto session = std::make_shared<Session>(new_session_id());
  // admit() runs with no lock held; register_session checks the limit again because another thread
  // may have filled the last place in the meantime.
  if (!admit(*session)) return nullptr;
  register_session(session);
  return session;
}

std::shared_ptr<Session> SessionManager::create() {
  sweep(false);
  auto session = std::make_shared<Session>(new_session_id());
  register_session(session);
  return session;
}

bool SessionManager::full() const {
  return sessions_.size() >= max_sessions_;
}

void SessionManager::register_session(const std::shared_ptr<Session>& session) {
  std::unique_lock lock(mutex_);
  if (full()) {
    lock.unlock();
    sweep(true);
    lock.lock();
    if (full()) throw SessionLimitReached(max_sessions_);
  }
  // The idle time counts from registration, not from construction, so time spent in admit() is not
  // counted.
  session->last_used_ = Clock::now();
  sessions_.emplace(session->id(), session);
}

std::shared_ptr<Session> SessionManager::find(const std::string& id) {
  sweep(false);
  // ended is declared before the lock_guard, so it is destroyed after the lock is released, and
  // the expired session is freed outside mutex_.
  std::shared_ptr<Session> ended;
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  // The comparison is strict: a session idle for exactly the time-out is still alive, as it is in
  // sweep().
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
  std::unordered_map<std::string, std::shared_ptr<Session>> ended;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the map under the lock, while the sessions are destroyed when ended goes
    // out of scope, after the lock has been released.
    ended.swap(sessions_);
  }
}

void SessionManager::end_expired() {
  sweep(true);
}

void SessionManager::sweep(bool always) {
  // Freed and closed outside the lock: ending a session closes its
  // connections, which may take a while.
  std::vector<std::shared_ptr<Session>> expired;
  std::vector<std::shared_ptr<Session>> idle;
  {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    // next_sweep_ starts at the clock's epoch, so the first sweep(false) always runs; a forced
    // sweep also pushes the next due time back.
    if (!always && now < next_sweep_) return;
    next_sweep_ = now + sweep_interval_;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      const auto unused = now - it->second->last_used_;
      if (unused > idle_timeout_) {
        expired.push_back(std::move(it->second));
        it = sessions_.erase(it);
        continue;
      }
      // A zero connection_idle_ turns this off; sessions past the time-out were already removed
      // above, so only live sessions get here.
      if (connection_idle_.count() > 0 && unused > connection_idle_) idle.push_back(it->second);
      ++it;
    }
  }
  for (const auto& session : idle) {
    // A session inside a call is not idle after all; the next sweep sees it.
    std::unique_lock call(session->call_mutex(), std::try_to_lock);
    // try_to_lock never waits on a running call; a session that is busy keeps its connections
    // until a later sweep finds it free.
    if (call.owns_lock()) session->data().connections().close_idle();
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

void SessionManager::set_max_sessions(std::size_t max_sessions) {
  std::lock_guard lock(mutex_);
  max_sessions_ = max_sessions;
}

std::size_t SessionManager::max_sessions() const {
  std::lock_guard lock(mutex_);
  return max_sessions_;
}

void SessionManager::set_connection_idle(std::chrono::milliseconds idle) {
  std::lock_guard lock(mutex_);
  connection_idle_ = idle;
}

std::chrono::milliseconds SessionManager::connection_idle() const {
  std::lock_guard lock(mutex_);
  return connection_idle_;
}

void SessionManager::set_sweep_interval(std::chrono::milliseconds interval) {
  std::lock_guard lock(mutex_);
  sweep_interval_ = interval;
  // Resetting the due time makes the next sweep(false) run at once instead of waiting for the old
  // schedule.
  next_sweep_ = Clock::time_point{};
}

}  // namespace web
