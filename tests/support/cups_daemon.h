// A private CUPS daemon for printing tests: its own configuration, spool and
// logs in a temporary folder, reachable only through its own domain socket,
// plus fake label printers that record the raw jobs the queues send them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Plays a networked label printer (raw port, like a Zebra's 9100): every
// connection that carries bytes is one job.
class FakeLabelPrinter {
 public:
  FakeLabelPrinter();
  ~FakeLabelPrinter();
  FakeLabelPrinter(const FakeLabelPrinter&) = delete;
  FakeLabelPrinter& operator=(const FakeLabelPrinter&) = delete;

  // socket://127.0.0.1:<port>, the device URI of a queue for this printer.
  std::string uri() const;
  // The jobs received so far, after waiting until there are at least count
  // of them or timeout passes.
  std::vector<std::string> wait_for_jobs(std::size_t count, std::chrono::seconds timeout);
  std::vector<std::string> jobs();

 private:
  void serve();

  int listener_ = -1;
  int port_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> jobs_;
  std::thread thread_;
};

class CupsDaemon {
 public:
  // Starts cupsd and waits until it answers; throws with the daemon's log
  // when it cannot start. extra_config: more cupsd.conf directives (limits
  // that make a step of printing fail).
  explicit CupsDaemon(const std::string& extra_config = {});
  ~CupsDaemon();
  CupsDaemon(const CupsDaemon&) = delete;
  CupsDaemon& operator=(const CupsDaemon&) = delete;

  // The server string for frame::LabelPrinter and the CUPS tools.
  const std::string& socket_path() const { return socket_; }
  // A raw queue sending its jobs to device_uri, enabled and accepting.
  void add_queue(const std::string& name, const std::string& device_uri);
  void set_default(const std::string& name);
  std::string log() const;

 private:
  void stop();
  void run_tool(const std::vector<std::string>& args);

  std::string dir_;
  std::string socket_;
  int pid_ = -1;
};

}  // namespace test_support
