// The control window's behaviour without the toolkit: the Port and Database
// fields, Start / Stop / Open Browser and which controls are enabled. The
// window (control_window.cpp) only draws this state and forwards clicks.
#pragma once

#include <string>
#include <string_view>

namespace host {

// What the control window drives: the HTTP listener, the sessions and the
// desktop's browser. ServerHost is the real one.
class HostControls {
 public:
  virtual ~HostControls() = default;
  virtual bool listening() const = 0;
  // Binds the port and serves; throws std::runtime_error with the socket
  // library's message when the port cannot be bound.
  virtual void listen(int port) = 0;
  virtual int listening_port() const = 0;  // the bound port while listening
  virtual void stop_listening() = 0;
  virtual void end_all_sessions() = 0;
  virtual void open_url(const std::string& url) = 0;
};

// Settings of the window in config.ini.
inline constexpr std::string_view kServerSection = "Server";
inline constexpr std::string_view kDatabaseKey = "Database";
inline constexpr std::string_view kPortKey = "Port";
inline constexpr std::string_view kDefaultDatabase = "HOMO_VELLORA";
inline constexpr std::string_view kDefaultPort = "8080";

// The integer value of a port text, as typed by the operator or read from
// config.ini. Throws std::runtime_error naming the text when it is not an
// integer, or when it lies outside 0..65535 (0 lets the system choose).
int parse_port(std::string_view text);

// Upper case of the Database field: ASCII letters and the accented letters
// of Latin-1 (UTF-8 encoded), everything else unchanged, same byte length.
std::string upper_case_database(std::string_view text);

struct EnabledControls {
  bool start = false;
  bool stop = false;
  bool port = false;
  bool database = false;
  bool operator==(const EnabledControls&) const = default;
};

class ControlPanel {
 public:
  // Reads "Server"/"Database" and "Server"/"Port" from the settings file
  // (config.ini in the current directory for the real window); a missing file
  // or key leaves the defaults.
  ControlPanel(HostControls& host, std::string settings_path);

  const std::string& port_text() const { return port_text_; }
  const std::string& database_text() const { return database_text_; }
  void set_port_text(std::string text) { port_text_ = std::move(text); }
  void set_database_text(std::string_view text) { database_text_ = upper_case_database(text); }

  // Writes both fields to the settings file, then starts the listener.
  void start();
  // Stops the listener, then ends every session: terminals must log in again.
  void stop();
  // Starts the listener without writing the settings, then opens the home
  // page on the loopback address in the desktop's browser.
  void open_browser();

  // Start and the two fields while the listener is inactive, Stop while it is
  // active.
  EnabledControls enabled() const;

 private:
  void start_listener();

  HostControls& host_;
  std::string settings_path_;
  std::string port_text_;
  std::string database_text_;
};

}  // namespace host
