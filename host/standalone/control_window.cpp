// The control window (FLTK 1.3): layout, upper-case Database field, buttons
// wired to the ControlPanel, enable state refreshed from the event loop.
#include "host/standalone/control_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <exception>

#include "frame/ini_file.h"
#include "host/standalone/server_host.h"
#include "web/http_listener.h"

namespace host {

namespace {

// The look of the plant's other tools: Tahoma 8 pt, i.e. an 11-pixel sans.
constexpr Fl_Font kFont = FL_HELVETICA;
constexpr int kFontSize = 11;

// A text field that keeps its text in upper case while the operator types or
// pastes, the caret staying where it was.
class UpperCaseInput : public Fl_Input {
 public:
  using Fl_Input::Fl_Input;

  // The base input applies the key or paste first, then the whole text is upper-cased and written
  // back only if it changed. Rewriting the value moves the caret, so position and mark are saved
  // and restored. upper_case_database keeps the byte length, so the saved offsets still fall
  // between the same characters.
  int handle(int event) override {
    int handled = Fl_Input::handle(event);
    if (event == FL_KEYBOARD || event == FL_PASTE) {
      std::string upper = upper_case_database(value());
      if (upper != value()) {
        int caret = position();
        int mark_position = mark();
        value(upper.c_str());
        position(caret, mark_position);
      }
    }
    return handled;
  }
};

// The widget pointer is returned, so a new-expression can be styled and stored in one step.
template <class Widget>
Widget* styled(Widget* widget) {
  widget->labelfont(kFont);
  widget->labelsize(kFontSize);
  return widget;
}

// Inputs also need the text font and size, which styled() does not set.
Fl_Input* styled_input(Fl_Input* input) {
  styled(input);
  input->textfont(kFont);
  input->textsize(kFontSize);
  return input;
}

// The label is drawn left-aligned inside a 120×16 box placed just above its field.
Fl_Box* field_label(int x, int y, const char* text) {
  auto* box = styled(new Fl_Box(x, y, 120, 16, text));
  box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  return box;
}

// State changes only when it differs, so the repeated calls from the event-loop check leave
// matching widgets untouched.
void set_enabled(Fl_Widget& widget, bool enabled) {
  if (enabled && !widget.active()) widget.activate();
  if (!enabled && widget.active()) widget.deactivate();
}

}  // namespace

// The window deletes its child widgets, so these raw pointers stay valid exactly as long as
// window.
struct ControlWindow::Widgets {
  std::unique_ptr<Fl_Window> window;  // owns the widgets below
  Fl_Box* label1 = nullptr;
  Fl_Input* edit_port = nullptr;
  Fl_Box* label2 = nullptr;
  Fl_Input* edit_database = nullptr;
  Fl_Button* button_start = nullptr;
  Fl_Button* button_stop = nullptr;
  Fl_Button* button_open_browser = nullptr;
};

// The window starts the current group on construction, so every widget created before end()
// becomes its child.
ControlWindow::ControlWindow(HostControls& host, std::string settings_path,
                             ErrorReporter report_error)
    : panel_(host, std::move(settings_path)),
      report_error_(std::move(report_error)),
      widgets_(std::make_unique<Widgets>()) {
  // A missing reporter becomes fl_alert. The message is passed through "%s", so a '%' in the text
  // is not read as a format.
  if (!report_error_)
    report_error_ = [](const std::string& message) { fl_alert("%s", message.c_str()); };

  Widgets& w = *widgets_;
  w.window = std::make_unique<Fl_Window>(399, 235, "Tarvos Server");
  w.label1 = field_label(24, 20, "Port");
  w.edit_port = styled_input(new Fl_Input(24, 38, 121, 23));
  w.label2 = field_label(24, 72, "Database");
  w.edit_database = styled_input(new UpperCaseInput(24, 90, 121, 23));
  w.button_start = styled(new Fl_Button(24, 130, 75, 25, "Start"));
  w.button_stop = styled(new Fl_Button(105, 130, 75, 25, "Stop"));
  w.button_open_browser = styled(new Fl_Button(24, 170, 107, 25, "Open Browser"));
  w.window->end();

  // The fields show the text the panel read from the settings file, or the defaults.
  w.edit_port->value(panel_.port_text().c_str());
  w.edit_database->value(panel_.database_text().c_str());

  // Each button passes this as user data, and the captureless lambdas convert to the plain
  // callback pointer the toolkit takes.
  w.button_start->callback(
      [](Fl_Widget*, void* self) { static_cast<ControlWindow*>(self)->run(&ControlPanel::start); },
      this);
  w.button_stop->callback(
      [](Fl_Widget*, void* self) { static_cast<ControlWindow*>(self)->run(&ControlPanel::stop); },
      this);
  w.button_open_browser->callback(
      [](Fl_Widget*, void* self) {
        static_cast<ControlWindow*>(self)->run(&ControlPanel::open_browser);
      },
      this);

  // The check callback refreshes enable state after each event-loop pass, so listener changes made
  // elsewhere also show. It holds this, which is why the destructor removes it.
  update_controls();
  Fl::add_check(&ControlWindow::on_check, this);
}

ControlWindow::~ControlWindow() {
  Fl::remove_check(&ControlWindow::on_check, this);
}

void ControlWindow::show() {
  widgets_->window->show();
}

// The field text is copied into the panel before each operation, so Start and Open Browser use
// what is typed. Exceptions are reported rather than leaving the toolkit callback, and
// update_controls runs on both paths.
void ControlWindow::run(void (ControlPanel::*operation)()) {
  panel_.set_port_text(widgets_->edit_port->value());
  panel_.set_database_text(widgets_->edit_database->value());
  try {
    (panel_.*operation)();
  } catch (const std::exception& e) {
    report_error_(e.what());
  }
  update_controls();
}

void ControlWindow::update_controls() {
  EnabledControls enabled = panel_.enabled();
  set_enabled(*widgets_->button_start, enabled.start);
  set_enabled(*widgets_->button_stop, enabled.stop);
  set_enabled(*widgets_->edit_port, enabled.port);
  set_enabled(*widgets_->edit_database, enabled.database);
}

void ControlWindow::on_check(void* self) {
  static_cast<ControlWindow*>(self)->update_controls();
}

Fl_Window& ControlWindow::window() {
  return *widgets_->window;
}
Fl_Button& ControlWindow::button_start() {
  return *widgets_->button_start;
}
Fl_Button& ControlWindow::button_stop() {
  return *widgets_->button_stop;
}
Fl_Button& ControlWindow::button_open_browser() {
  return *widgets_->button_open_browser;
}
Fl_Box& ControlWindow::label1() {
  return *widgets_->label1;
}
Fl_Box& ControlWindow::label2() {
  return *widgets_->label2;
}
Fl_Input& ControlWindow::edit_port() {
  return *widgets_->edit_port;
}
Fl_Input& ControlWindow::edit_database() {
  return *widgets_->edit_database;
}
ControlPanel& ControlWindow::panel() {
  return panel_;
}

// The listener settings come from the same file as the window's fields. server is declared first,
// so it outlives the window that refers to it. Fl::run returns once the window is closed.
int run_control_window(web::ServerContainer& container, const std::string& settings_path) {
  ServerHost server(container, web::listener_settings_from(frame::IniFile(settings_path)));
  ControlWindow window(server, settings_path);
  window.show();
  return Fl::run();
}

}  // namespace host
