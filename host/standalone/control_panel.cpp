// The control window's behaviour: settings, listener switching, enable rules.
#include "host/standalone/control_panel.h"

#include <charconv>
#include <stdexcept>

#include "frame/ini_file.h"

namespace host {

int parse_port(std::string_view text) {
  std::string_view digits = text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
    digits.remove_prefix(1);
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
    digits.remove_suffix(1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec == std::errc::invalid_argument || end != digits.data() + digits.size())
    throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value");
  if (ec == std::errc::result_out_of_range || value < 0 || value > 65535)
    throw std::runtime_error("Port " + std::string(text) + " is out of range (0 to 65535)");
  return static_cast<int>(value);
}

std::string upper_case_database(std::string_view text) {
  std::string result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(result[i]);
    if (c >= 'a' && c <= 'z') {
      result[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < result.size()) {
      // U+00E0..U+00FE are the lower-case letters of Latin-1 (except U+00F7,
      // the division sign); their capitals sit 0x20 lower, same lead byte.
      unsigned char next = static_cast<unsigned char>(result[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
        result[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return result;
}

ControlPanel::ControlPanel(HostControls& host, std::string settings_path)
    : host_(host), settings_path_(std::move(settings_path)) {
  frame::IniFile settings(settings_path_);
  set_database_text(settings.get(kServerSection, kDatabaseKey, kDefaultDatabase));
  port_text_ = settings.get(kServerSection, kPortKey, kDefaultPort);
}

void ControlPanel::start() {
  frame::IniFile settings(settings_path_);
  settings.set(kServerSection, kDatabaseKey, database_text_);
  settings.set(kServerSection, kPortKey, port_text_);
  settings.save();
  start_listener();
}

void ControlPanel::start_listener() {
  if (host_.listening()) return;
  host_.listen(parse_port(port_text_));
}

void ControlPanel::stop() {
  // The listener goes first: it waits for the calls in progress, and no
  // terminal can open a new session between the two steps.
  host_.stop_listening();
  host_.end_all_sessions();
}

void ControlPanel::open_browser() {
  start_listener();
  // The bound port, which differs from the field only when the field says 0.
  host_.open_url("http://127.0.0.1:" + std::to_string(host_.listening_port()));
}

EnabledControls ControlPanel::enabled() const {
  bool active = host_.listening();
  return {.start = !active, .stop = active, .port = !active, .database = !active};
}

}  // namespace host
