// The control window of the standalone server (FLTK): Port, Database, Start,
// Stop and Open Browser over a ControlPanel.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/standalone/control_panel.h"

class Fl_Box;
class Fl_Button;
class Fl_Input;
class Fl_Window;

namespace web {
class ServerContainer;
}

namespace host {

class ControlWindow {
 public:
  using ErrorReporter = std::function<void(const std::string& message)>;

  // Builds the window (not shown) with the fields read from the settings
  // file. Errors of the buttons go to report_error; the default is the
  // toolkit's message box.
  ControlWindow(HostControls& host, std::string settings_path, ErrorReporter report_error = {});
  ~ControlWindow();
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  void show();
  // Enables the controls after the listener's state; runs whenever the event
  // loop has drained its events, and after every button.
  void update_controls();

  Fl_Window& window();
  Fl_Button& button_start();
  Fl_Button& button_stop();
  Fl_Button& button_open_browser();
  Fl_Box& label1();
  Fl_Box& label2();
  Fl_Input& edit_port();
  Fl_Input& edit_database();
  ControlPanel& panel();

 private:
  struct Widgets;
  void run(void (ControlPanel::*operation)());
  static void on_check(void* self);

  ControlPanel panel_;
  ErrorReporter report_error_;
  std::unique_ptr<Widgets> widgets_;
};

// Shows the control window over a listener in front of the container and runs
// the event loop until the window is closed. Needs a display.
int run_control_window(web::ServerContainer& container, const std::string& settings_path);

}  // namespace host
