// The built tarvos program: headless mode serves from config.ini and stops
// cleanly on SIGTERM; bad ports, --help and a missing display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifndef TARVOS_PROGRAM
#error "TARVOS_PROGRAM must name the built tarvos program"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One run of the program in a directory of its own, with its output captured.
class Program {
 public:
  // Both pipes are opened with O_CLOEXEC. At exec this closes the parent's read ends and the
  // original write ends in the child, while the dup2 copies on descriptors 1 and 2 stay open. argv
  // points into program and into the by-value arguments, which stay alive until the child's execv.
  Program(const fs::path& dir, std::vector<std::string> arguments, bool with_display = false) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    // argv is built before fork because allocating between fork and exec is not async-signal-safe;
    // the trailing nullptr ends the list, as execv requires.
    std::vector<char*> argv;
    std::string program = TARVOS_PROGRAM;
    argv.push_back(program.data());
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    // In the child pid_ is 0; in the parent it holds the child's pid, or -1 when fork fails, and
    // the destructor only kills and reaps a positive pid.
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      // chdir moves the child into the test's own folder, where the program reads ./config.ini;
      // 127 from the child marks a failed chdir or exec, and wait_exit returns it like any exit
      // code.
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      // Without DISPLAY the window mode refuses to start, so a run has no window unless
      // with_display is set; only the child's environment loses the variable.
      if (!with_display) ::unsetenv("DISPLAY");
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent keeps only the read ends. Because the write ends were closed above, read returns
    // end of file once the child closes its stdout and stderr, which lets read_some report both
    // pipes closed.
    out_fd_ = out[0];
    err_fd_ = err[0];
  }
  // A child not yet reaped by wait_exit is killed and reaped here, so a failed assertion never
  // leaves a server running or a zombie behind; a set status_ means it was already reaped.
  ~Program() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_fd_);
    ::close(err_fd_);
  }

  // Waits up to the time given for a whole stdout line holding the marker;
  // returns the rest of that line after the marker.
  std::optional<std::string> wait_for_line(const std::string& marker, std::chrono::seconds limit) {
    // The search covers all output read so far, not just the newest chunk, so a marker split
    // across two reads is still found; the line counts only once its newline has arrived. Example:
    // out_ "tarvos: listening on port 41234\n" with marker "listening on port " yields "41234".
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      auto at = out_.find(marker);
      if (at != std::string::npos) {
        auto end = out_.find('\n', at);
        if (end != std::string::npos)
          return out_.substr(at + marker.size(), end - at - marker.size());
      }
      // false from read_some means both pipes are closed, so no more output can come and waiting
      // out the deadline would gain nothing.
      if (!read_some(200)) break;
    }
    return std::nullopt;
  }

  // Waits for the exit and returns the exit code (-1 when killed by a signal,
  // or when it did not exit in time).
  int wait_exit(std::chrono::seconds limit) {
    // waitpid is polled without blocking, and between polls the pipes are drained for up to 50 ms,
    // so a child blocked writing to a full pipe can still reach its exit.
    auto deadline = Clock::now() + limit;
    while (!status_ && Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = status;
      else
        read_some(50);
    }
    // After the exit, reads with zero timeout until nothing is ready or both pipes are closed, so
    // out() and err() hold the last output.
    while (read_some(0)) {
    }
    if (!status_) return -1;
    // A normal exit yields its code; death by signal (the destructor's SIGKILL, or a SIGTERM the
    // program did not wait for) yields -1, which the tests read as not a clean stop.
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }

  // The signal goes to the child only; headless mode blocks SIGTERM and SIGINT and waits for them
  // in sigwait.
  void signal(int number) { ::kill(pid_, number); }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what is available on either pipe; false when both are closed.
  bool read_some(int timeout_ms) {
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    // On timeout or a poll error nothing is read: true is returned only while a pipe is still open
    // and a positive timeout was asked, so read_some(0) ends a draining loop as soon as nothing is
    // ready.
    if (::poll(fds, 2, timeout_ms) <= 0) return !(out_closed_ && err_closed_) && timeout_ms > 0;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts as readable too: a closed pipe reports hang-up, and the read that follows
      // returns 0 and marks that pipe closed.
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      // Zero (end of file) or a negative result both mark the pipe closed; at most 4096 bytes per
      // pipe are taken per call, and the rest arrives on later calls.
      if (n > 0)
        (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
      else
        (i == 0 ? out_closed_ : err_closed_) = true;
    }
    return !(out_closed_ && err_closed_);
  }

  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  bool out_closed_ = false, err_closed_ = false;
  std::string out_, err_;
  // The raw waitpid status once the child has been reaped; empty while the child may still be
  // running.
  std::optional<int> status_;
};

// Each test gets a fresh folder from mkdtemp, so its config.ini and anything the program writes
// stay apart from other tests; the destructor removes the whole folder.
class TarvosProgramTest : public ::testing::Test {
 protected:
  TarvosProgramTest() {
    std::string pattern = (fs::temp_directory_path() / "tarvos-headless-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  ~TarvosProgramTest() override { fs::remove_all(dir_); }

  // The temporary stream is flushed and closed at the end of the statement, so config.ini is
  // complete before the program starts.
  void write_settings(const std::string& text) { std::ofstream(dir_ / "config.ini") << text; }

  fs::path dir_;
};

TEST_F(TarvosProgramTest, HeadlessServesUntilSigterm) {
  // Port=0 lets the system pick a free port; the program prints the port it actually got, and the
  // test parses it from that line.
  write_settings("[Server]\nPort=0\nDatabase=HOMO_VELLORA\n");
  Program program(dir_, {"--headless"});
  auto listening = program.wait_for_line("listening on port ", std::chrono::seconds(30));
  ASSERT_TRUE(listening) << program.err();
  int port = std::stoi(*listening);

  httplib::Client client("127.0.0.1", port);
  // Any HTTP answer, even an error status for an unknown method, shows the server took and
  // answered the request; only a transport failure leaves answer empty.
  auto answer = client.Get("/datasnap/rest/TMarvane/NoSuchMethod");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_GE(answer->status, 200);

  // The child has blocked SIGTERM and waits for it, so a clean stop exits 0 and names the signal
  // on stdout.
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(std::chrono::seconds(30)), 0) << program.err();
  EXPECT_NE(program.out().find("SIGTERM received"), std::string::npos) << program.out();
  // The port is free again.
  EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/"));
}

TEST_F(TarvosProgramTest, ADefaultDatabaseThatCannotServeIsLoggedAndTheServerStillStarts) {
  // The default alias names no configured database; the server must report that on stderr at start
  // and still reach the listening line.
  write_settings("[Server]\nPort=0\nDatabase=SEM_CADASTRO\n");
  Program program(dir_, {"--headless"});
  ASSERT_TRUE(program.wait_for_line("listening on port ", std::chrono::seconds(30)))
      << program.err();
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(std::chrono::seconds(30)), 0);
  EXPECT_NE(program.err().find("default database: Database alias \"SEM_CADASTRO\" is "
                               "not configured"),
            std::string::npos)
      << program.err();
}

TEST_F(TarvosProgramTest, HeadlessRefusesPortThatIsNotANumber) {
  // A port with trailing letters is refused before any listener exists; the test expects the
  // parser's wording on stderr and a non-zero exit.
  write_settings("[Server]\nPort=80a\n");
  Program program(dir_, {"--headless"});
  EXPECT_NE(program.wait_exit(std::chrono::seconds(30)), 0);
  EXPECT_NE(program.err().find("'80a' is not a valid integer value"), std::string::npos)
      << program.err();
}

TEST_F(TarvosProgramTest, HeadlessRefusesPortInUse) {
  // A socket holds a port the test does not choose: it binds port 0 and listens, and getsockname
  // then reports the port the system gave, which the program is told to use.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // address is zero-initialised, so it binds INADDR_ANY with port 0, the same wildcard the host
  // listens on, so the program's bind must collide.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  std::string port = std::to_string(ntohs(address.sin_port));

  write_settings("[Server]\nPort=" + port + "\n");
  Program program(dir_, {"--headless"});
  // fd stays open until the program has exited, so the port is held for the whole run.
  EXPECT_NE(program.wait_exit(std::chrono::seconds(30)), 0);
  EXPECT_NE(program.err().find("cannot listen on port " + port), std::string::npos)
      << program.err();
  ::close(fd);
}

TEST_F(TarvosProgramTest, HelpAndMissingDisplay) {
  // --help prints usage to stdout and exits 0, and the usage must mention --headless.
  Program help(dir_, {"--help"});
  EXPECT_EQ(help.wait_exit(std::chrono::seconds(30)), 0);
  EXPECT_NE(help.out().find("--headless"), std::string::npos);

  Program window(dir_, {});
  // With no arguments the window is asked for; with DISPLAY removed the program must exit non-zero
  // and point at --headless.
  EXPECT_NE(window.wait_exit(std::chrono::seconds(30)), 0);
  EXPECT_NE(window.err().find("--headless"), std::string::npos) << window.err();

  Program unknown(dir_, {"--bogus"});
  // 2 is the code main returns for a command-line error, with the error printed before the usage.
  EXPECT_EQ(unknown.wait_exit(std::chrono::seconds(30)), 2);
  EXPECT_NE(unknown.err().find("Unknown argument: --bogus"), std::string::npos);
}

}  // namespace
