// Private cupsd and fake label printers for the printing tests. The daemon
// runs as the test's user (root in CI): its spool must stay readable by the
// "lp" user that CUPS runs the socket backend as, hence the open modes.
#include "tests/support/cups_daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace test_support {
namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Starts argv with stdout and stderr appended to output; returns the pid.
int spawn(const std::vector<std::string>& args, const std::string& output) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Nothing else of the test process goes with the daemon: an inherited
  // descriptor (a lock held around the test run, a log) would stay held by a
  // daemon that outlives a crashed test.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

bool socket_answers(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// --- FakeLabelPrinter -------------------------------------------------------

FakeLabelPrinter::FakeLabelPrinter() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("fake label printer: cannot listen on the loopback");
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

FakeLabelPrinter::~FakeLabelPrinter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  thread_.join();
  ::close(listener_);
}

std::string FakeLabelPrinter::uri() const {
  return "socket://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> FakeLabelPrinter::wait_for_jobs(std::size_t count,
                                                         std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return jobs_.size() >= count; });
  return jobs_;
}

std::vector<std::string> FakeLabelPrinter::jobs() {
  std::lock_guard lock(mutex_);
  return jobs_;
}

// One connection at a time, as a label printer does; polls so the
// destructor can stop it.
void FakeLabelPrinter::serve() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    std::string job;
    char buffer[4096];
    for (;;) {
      pollfd c{fd, POLLIN, 0};
      if (::poll(&c, 1, 10000) <= 0) break;  // a stuck sender ends the job
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      job.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The socket backend may open a connection and drop it before the
    // real one; only connections carrying data are jobs.
    if (job.empty()) continue;
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    changed_.notify_all();
  }
}

// --- CupsDaemon -------------------------------------------------------------

CupsDaemon::CupsDaemon(const std::string& extra_config) {
  char pattern[] = "/tmp/tarvos-cups-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot create the cupsd folder");
  dir_ = pattern;
  socket_ = dir_ + "/cups.sock";
  fs::path d(dir_);
  for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log"})
    fs::create_directories(d / sub);
  // The backend runs as "lp" and must reach the spooled document.
  fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(d / "spool/tmp", static_cast<fs::perms>(01777));

  // Anyone who can reach the private socket may administer this daemon:
  // lpadmin needs no authentication and nothing listens on the network.
  write_file(d / "conf/cupsd.conf",
             "Listen " + socket_ +
                 "\n"
                 "LogLevel debug\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" +
                 extra_config);
  write_file(d / "conf/cups-files.conf",
             "ServerRoot " + dir_ + "/conf\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                 "/spool/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nErrorLog " +
                 dir_ + "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ +
                 "/log/page_log\nSystemGroup root\nFileDevice No\n");

  pid_ = spawn({"/usr/sbin/cupsd", "-f", "-c", dir_ + "/conf/cupsd.conf", "-s",
                dir_ + "/conf/cups-files.conf"},
               dir_ + "/log/cupsd.out");
  for (int i = 0; i < 150; ++i) {
    if (socket_answers(socket_)) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    ::usleep(100'000);
  }
  std::string message = "cupsd did not start:\n" + log();
  stop();
  throw std::runtime_error(message);
}

CupsDaemon::~CupsDaemon() {
  stop();
}

void CupsDaemon::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    dir_.clear();
  }
}

std::string CupsDaemon::log() const {
  return read_file(fs::path(dir_) / "log/cupsd.out") + read_file(fs::path(dir_) / "log/error_log");
}

void CupsDaemon::run_tool(const std::vector<std::string>& args) {
  std::string output = dir_ + "/log/tool.out";
  fs::remove(output);
  int pid = spawn(args, output);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " failed:\n" + read_file(output) + "\n" + log());
}

void CupsDaemon::add_queue(const std::string& name, const std::string& device_uri) {
  // "-m raw" is deprecated in CUPS 2.4 (a warning) but is the queue that
  // passes documents through untouched.
  run_tool({"/usr/sbin/lpadmin", "-h", socket_, "-p", name, "-E", "-v", device_uri, "-m", "raw"});
}

void CupsDaemon::set_default(const std::string& name) {
  run_tool({"/usr/sbin/lpadmin", "-h", socket_, "-d", name});
}

}  // namespace test_support
