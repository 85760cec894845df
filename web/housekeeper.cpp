// The server's timer for idle state.
#include "web/housekeeper.h"

#include <algorithm>
#include <typeinfo>

#include "frame/server_log.h"

namespace web {

Housekeeper::Housekeeper(std::function<std::chrono::milliseconds()> interval,
                         std::function<void()> task)
    : interval_(std::move(interval)), task_(std::move(task)), thread_([this] { run(); }) {}

Housekeeper::~Housekeeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Housekeeper::run() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  auto last = Clock::now();
  while (true) {
    // Waits in slices of at most a second, so that a shortened interval
    // takes effect soon.
    const auto interval = std::max(interval_(), std::chrono::milliseconds(1));
    const auto due = last + interval;
    if (wake_.wait_until(lock, std::min(due, Clock::now() + std::chrono::seconds(1)),
                         [this] { return stopping_; }))
      return;
    if (Clock::now() < due) continue;
    last = Clock::now();
    lock.unlock();
    try {
      task_();
    } catch (const std::exception& e) {
      frame::server_log::event_failed(std::string("housekeeping failed: ") + typeid(e).name());
    }
    lock.lock();
  }
}

}  // namespace web
