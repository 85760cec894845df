// The real control window on a private X server (Xvfb): caption, controls,
// upper-case typing, Start / Stop over the real listener, error reporting.
#include "host/standalone/control_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "frame/ini_file.h"
#include "host/standalone/server_host.h"
#include "services/registry.h"
#include "web/server_container.h"

// Fontconfig, which the toolkit loads for its fonts, keeps its caches until
// the process ends; LeakSanitizer would report them as leaks of this test.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

// From FL/x.H, whose Xlib macros (None, Bool, ...) break GoogleTest.
FL_EXPORT void fl_close_display();

namespace host {
namespace {

namespace fs = std::filesystem;

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

// An X server of our own on the first free display number, which Xvfb picks
// and reports through -displayfd.
class PrivateXServer {
 public:
  // Returns the display name, or "" when the server did not come up.
  std::string start() {
    int fds[2];
    if (::pipe(fds) != 0) return "";
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fd_text = std::to_string(fds[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "640x480x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&pfd, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    return number.empty() ? "" : ":" + number;
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

TEST(ControlWindow, RunsOnXServer) {
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer x_server;
  std::string display = x_server.start();
  ASSERT_NE(display, "") << "Xvfb did not start";
  ::setenv("DISPLAY", display.c_str(), 1);

  std::string pattern = (fs::temp_directory_path() / "tarvos-window-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  std::string settings = (dir / "config.ini").string();

  {
    web::ServerContainer container(services::registry(), {.module_dir = dir.string()});
    ServerHost server(container, web::ListenerSettings{});
    std::vector<std::string> errors;
    ControlWindow window(server, settings,
                         [&errors](const std::string& message) { errors.push_back(message); });
    window.show();
    Fl::check();

    EXPECT_STREQ(window.window().label(), "Tarvos Server");
    EXPECT_EQ(window.window().w(), 399);
    EXPECT_EQ(window.window().h(), 235);
    EXPECT_STREQ(window.button_start().label(), "Start");
    EXPECT_STREQ(window.button_stop().label(), "Stop");
    EXPECT_STREQ(window.button_open_browser().label(), "Open Browser");
    EXPECT_STREQ(window.label1().label(), "Port");
    EXPECT_STREQ(window.label2().label(), "Database");
    EXPECT_LT(window.label1().y(), window.edit_port().y());
    EXPECT_LT(window.label2().y(), window.edit_database().y());
    EXPECT_STREQ(window.edit_port().value(), "8080");
    EXPECT_STREQ(window.edit_database().value(), "HOMO_VELLORA");
    EXPECT_TRUE(window.button_start().active());
    EXPECT_FALSE(window.button_stop().active());

    // Typed lower case lands in upper case.
    window.edit_database().value("");
    Fl::focus(&window.edit_database());
    for (const char* key : {"p", "r", "o", "d"}) {
      Fl::e_keysym = key[0];
      Fl::e_text = const_cast<char*>(key);
      Fl::e_length = 1;
      window.edit_database().handle(FL_KEYBOARD);
    }
    EXPECT_STREQ(window.edit_database().value(), "PROD");

    window.edit_port().value("x1");
    window.button_start().do_callback();
    EXPECT_EQ(errors, std::vector<std::string>{"'x1' is not a valid integer value"});
    EXPECT_FALSE(server.listening());

    window.edit_port().value("0");
    window.button_start().do_callback();
    Fl::check();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(server.listening());
    EXPECT_FALSE(window.button_start().active());
    EXPECT_FALSE(window.edit_port().active());
    EXPECT_FALSE(window.edit_database().active());
    EXPECT_TRUE(window.button_stop().active());
    frame::IniFile written(settings);
    EXPECT_EQ(written.get("Server", "Database"), "PROD");
    EXPECT_EQ(written.get("Server", "Port"), "0");

    window.button_stop().do_callback();
    Fl::check();
    EXPECT_FALSE(server.listening());
    EXPECT_TRUE(window.button_start().active());
    EXPECT_TRUE(window.edit_database().active());
    EXPECT_FALSE(window.button_stop().active());
    window.window().hide();
    Fl::check();
  }
  // Let go of the X server before it is stopped.
  fl_close_display();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace host
