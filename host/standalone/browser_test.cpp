// Opening the browser: the URL reaches the desktop handler as one argument,
// and a missing handler is reported.
#include "host/standalone/browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace host {
namespace {

namespace fs = std::filesystem;

// Puts a directory of our own first on PATH for one test.
class BrowserTest : public ::testing::Test {
 protected:
  BrowserTest() {
    std::string pattern = (fs::temp_directory_path() / "tarvos-browser-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
  }
  ~BrowserTest() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string old_path_;
};

TEST_F(BrowserTest, UrlIsOneArgumentWithoutShell) {
  // The stand-in handler writes its argument count and first argument.
  fs::path handler = dir_ / "xdg-open";
  std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.out.tmp\"\n"
                            "mv \"$0.out.tmp\" \"$0.out\"\n";
  fs::permissions(handler, fs::perms::owner_all);
  ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);

  const std::string url = "http://127.0.0.1:8080/a b;touch x'$(id)";
  open_in_browser(url);

  fs::path out = dir_ / "xdg-open.out";
  for (int i = 0; i < 500 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(BrowserTest, MissingHandlerIsReported) {
  ::setenv("PATH", dir_.c_str(), 1);
  EXPECT_THROW(open_in_browser("http://127.0.0.1:8080"), std::runtime_error);
}

}  // namespace
}  // namespace host
