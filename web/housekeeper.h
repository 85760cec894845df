// A task the server runs on its own while it is quiet: expired sessions and
// idle database connections are ended, and freed memory given back, even when
// no request arrives to do it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace web {

class Housekeeper {
 public:
  // Runs task every interval() (read anew each round, so tests may shorten
  // it) on a thread of its own, until destroyed.
  Housekeeper(std::function<std::chrono::milliseconds()> interval, std::function<void()> task);
  ~Housekeeper();
  Housekeeper(const Housekeeper&) = delete;
  Housekeeper& operator=(const Housekeeper&) = delete;

 private:
  void run();

  std::function<std::chrono::milliseconds()> interval_;
  std::function<void()> task_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace web
