// Control window behaviour without a display: settings, Start / Stop / Open
// Browser, enable rules, port errors.
#include "host/standalone/control_panel.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "frame/ini_file.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Records what the panel asks of the host, in order.
class RecordingHost : public HostControls {
 public:
  // The active flag is set only by a successful listen and cleared by stop_listening, so enabled()
  // follows the recorded state.
  bool listening() const override { return active; }
  // The call is recorded before the refusal check, so a refused bind still appears as "listen N"
  // in calls.
  void listen(int port) override {
    calls.push_back("listen " + std::to_string(port));
    if (port == refused_port) throw std::runtime_error("Address already in use");
    active = true;
    // Port 0 binds to 40123, so a test can tell the bound port from the field text.
    bound_port = port == 0 ? 40123 : port;
  }
  int listening_port() const override { return bound_port; }
  void stop_listening() override {
    calls.push_back("stop_listening");
    active = false;
  }
  void end_all_sessions() override { calls.push_back("end_all_sessions"); }
  void open_url(const std::string& url) override { calls.push_back("open " + url); }

  bool active = false;
  int bound_port = 0;
  // -1 never matches, because parse_port only hands out values from 0 to 65535.
  int refused_port = -1;
  std::vector<std::string> calls;
};

class ControlPanelTest : public ::testing::Test {
 protected:
  ControlPanelTest() {
    std::string pattern = (fs::temp_directory_path() / "tarvos-panel-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    settings_ = (dir_ / "config.ini").string();
  }
  ~ControlPanelTest() override { fs::remove_all(dir_); }

  void write_settings(const std::string& text) { std::ofstream(settings_) << text; }
  // A missing key answers "<absent>", so a test can tell an unwritten key from an empty value.
  std::string setting(const char* key) const {
    return frame::IniFile(settings_).get(kServerSection, key, "<absent>");
  }

  fs::path dir_;
  std::string settings_;
  RecordingHost host_;
};

// Without a settings file the constructor keeps the defaults and creates nothing; only start()
// saves the file.
TEST_F(ControlPanelTest, DefaultsWithoutSettingsFileAndStartWritesBothKeys) {
  ControlPanel panel(host_, settings_);
  EXPECT_EQ(panel.database_text(), "HOMO_VELLORA");
  EXPECT_EQ(panel.port_text(), "8080");
  EXPECT_FALSE(fs::exists(settings_));

  panel.start();
  EXPECT_EQ(setting("Database"), "HOMO_VELLORA");
  EXPECT_EQ(setting("Port"), "8080");
  EXPECT_EQ(host_.calls, std::vector<std::string>{"listen 8080"});
}

// start() sets only the two Server keys through IniFile and saves, so the PrintServer section read
// back below survives. The lower-case database text comes back upper-cased through
// set_database_text.
TEST_F(ControlPanelTest, ReadsSettingsAndStartKeepsOtherSettings) {
  write_settings("[Server]\nDatabase=PROD_VELLORA\nPort=9090\n[PrintServer]\nhost=printer-1\n");
  ControlPanel panel(host_, settings_);
  EXPECT_EQ(panel.database_text(), "PROD_VELLORA");
  EXPECT_EQ(panel.port_text(), "9090");

  panel.set_database_text("homo_vellora");
  panel.set_port_text("8181");
  panel.start();
  EXPECT_EQ(setting("Database"), "HOMO_VELLORA");
  EXPECT_EQ(setting("Port"), "8181");
  EXPECT_EQ(frame::IniFile(settings_).get("PrintServer", "host"), "printer-1");
  EXPECT_EQ(host_.calls, std::vector<std::string>{"listen 8181"});
}

// start() still saves 9999 to the settings, but start_listener returns early while the host is
// listening, so the port bound first stays.
TEST_F(ControlPanelTest, StartWhileActiveLeavesListenerAlone) {
  ControlPanel panel(host_, settings_);
  panel.start();
  panel.set_port_text("9999");
  panel.start();
  EXPECT_EQ(host_.calls, std::vector<std::string>{"listen 8080"});
  EXPECT_EQ(host_.bound_port, 8080);
}

// open_browser goes straight to start_listener and never opens the IniFile, so no settings file
// appears.
TEST_F(ControlPanelTest, OpenBrowserStartsWithoutWritingSettings) {
  ControlPanel panel(host_, settings_);
  panel.set_port_text("8282");
  panel.open_browser();
  EXPECT_FALSE(fs::exists(settings_));
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"listen 8282", "open http://127.0.0.1:8282"}));

  // Already listening: only the browser opens.
  host_.calls.clear();
  // The listener is already active, so start_listener returns at once and only open_url is called.
  panel.open_browser();
  EXPECT_EQ(host_.calls, std::vector<std::string>{"open http://127.0.0.1:8282"});
}

// The URL is built from listening_port(), so the field's "0" becomes the port the host actually
// bound, 40123 here.
TEST_F(ControlPanelTest, OpenBrowserOnPortZeroUsesBoundPort) {
  ControlPanel panel(host_, settings_);
  panel.set_port_text("0");
  panel.open_browser();
  EXPECT_EQ(host_.calls.back(), "open http://127.0.0.1:40123");
}

// The recorded order proves the listener stops before sessions end, so no terminal can log in
// between the two steps.
TEST_F(ControlPanelTest, StopEndsSessionsAfterListenerStops) {
  ControlPanel panel(host_, settings_);
  panel.start();
  host_.calls.clear();
  panel.stop();
  EXPECT_FALSE(host_.active);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"stop_listening", "end_all_sessions"}));
}

// enabled() depends only on host_.listening(): inactive gives Start, Port and Database; active
// gives Stop alone.
TEST_F(ControlPanelTest, EnableRulesFollowListener) {
  ControlPanel panel(host_, settings_);
  EXPECT_EQ(panel.enabled(), (EnabledControls{.start = true, .port = true, .database = true}));
  panel.start();
  EXPECT_EQ(panel.enabled(), (EnabledControls{.stop = true}));
  panel.stop();
  EXPECT_EQ(panel.enabled(), (EnabledControls{.start = true, .port = true, .database = true}));
}

// Upper case applies both on load and in the setter. "ç" is C3 A7, and A7 lies in A0..BE and is
// not B7, so it becomes C3 87, "Ç". The '-' and '2' are unchanged.
TEST_F(ControlPanelTest, DatabaseFieldIsUpperCase) {
  write_settings("[Server]\nDatabase=homo_vellora\n");
  ControlPanel panel(host_, settings_);
  EXPECT_EQ(panel.database_text(), "HOMO_VELLORA");
  panel.set_database_text("prod_açougue-2");
  EXPECT_EQ(panel.database_text(), "PROD_AÇOUGUE-2");
}

// parse_port throws inside start_listener before host_.listen, so no call is recorded and Start
// stays enabled.
TEST_F(ControlPanelTest, BadPortTextFailsAndListenerStaysInactive) {
  ControlPanel panel(host_, settings_);
  panel.set_port_text("80a");
  try {
    panel.start();
    FAIL() << "Start accepted a port that is not a number";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "'80a' is not a valid integer value");
  }
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_TRUE(panel.enabled().start);
  // open_browser parses the same text and throws before open_url, so nothing is recorded here
  // either.
  EXPECT_THROW(panel.open_browser(), std::runtime_error);
  EXPECT_TRUE(host_.calls.empty());
}

// The inner try checks that the host's message reaches the caller unchanged, then rethrows so
// EXPECT_THROW sees the exception too.
TEST_F(ControlPanelTest, UnbindablePortFailsWithSocketMessage) {
  host_.refused_port = 8080;
  ControlPanel panel(host_, settings_);
  EXPECT_THROW(
      {
        try {
          panel.start();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Address already in use");
          throw;
        }
      },
      std::runtime_error);
  // listen threw before setting active, so the panel still reports Start as enabled.
  EXPECT_FALSE(host_.active);
  EXPECT_TRUE(panel.enabled().start);
}

// parse_port trims spaces and tabs and one leading '+', then requires from_chars to use every
// byte. "0x50" stops at 'x', and "80 80" stops at the inner space. "-1" parses but is below 0. The
// twenty digits overflow long. The empty text is refused before the range check.
TEST(ParsePort, AcceptsIntegersInRangeAndRefusesTheRest) {
  struct Case {
    const char* text;
    int port;  // -1: refused
  };
  const Case cases[] = {{"8080", 8080}, {" 8081 ", 8081}, {"+80", 80},
                        {"0", 0},       {"65535", 65535}, {"65536", -1},
                        {"-1", -1},     {"", -1},         {"80 80", -1},
                        {"0x50", -1},   {"abc", -1},      {"99999999999999999999", -1}};
  // A port of -1 in the table means the text must be refused.
  for (const Case& c : cases) {
    if (c.port >= 0) {
      EXPECT_EQ(parse_port(c.text), c.port) << c.text;
    } else {
      EXPECT_THROW(parse_port(c.text), std::runtime_error) << c.text;
    }
  }
}

// Only C3 lead bytes are changed: "÷" is C3 B7, which is excluded. "ÿ" is C3 BF, which lies beyond
// BE. "€" starts with E2. A trailing C3 has no next byte, so it is left as it is.
TEST(UpperCaseDatabase, LettersOnlyAndSameLength) {
  EXPECT_EQ(upper_case_database("homo_vellora 1"), "HOMO_VELLORA 1");
  EXPECT_EQ(upper_case_database("ãéíõüç"), "ÃÉÍÕÜÇ");
  EXPECT_EQ(upper_case_database("÷ÿ€"), "÷ÿ€");      // no capital of the same length
  EXPECT_EQ(upper_case_database("a\xC3"), "A\xC3");  // truncated sequence left alone
}

}  // namespace
}  // namespace host
