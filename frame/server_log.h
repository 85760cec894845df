// The server's operator log: one line per failed call and per start, stop or
// listen event, to stderr and optionally to a file. It never carries a call's
// arguments, path, body or message: passwords travel in some paths, and
// messages may quote what a terminal sent.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "frame/error.h"

namespace frame::server_log {

// Logs to stderr and, when file_path is not empty, appends to that file too.
// A file that cannot be opened is reported on stderr and left out. Safe to
// call again (a new server container in the same process replaces the sinks).
void open(const std::string& file_path);

struct FailedCall {
  std::string_view session_id;   // only its first characters are logged
  std::string_view class_name;   // a registered class, or empty when unknown
  std::string_view method_name;  // a registered method, or empty when unknown
  int status = 500;
  const FailureSummary* failure = nullptr;  // null when no exception was caught
  std::chrono::steady_clock::duration duration{};
};
void failed_call(const FailedCall& call);

// Start, stop and listen events of the server, in the system's own words.
void event(std::string_view text);
void event_failed(std::string_view text);

}  // namespace frame::server_log
