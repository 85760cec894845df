// The operator log over spdlog: stderr and an optional file, one line each.
#include "frame/server_log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

namespace frame::server_log {

namespace {

// The number of leading characters of a session id that go into a log line.
constexpr std::size_t kSessionPrefix = 8;

std::mutex logger_mutex;
// Shared by every logging call and replaced by open. The mutex guards only the swap and the lazy
// creation; each caller holds its own shared_ptr, so a replaced logger lives until that caller's
// line is written.
std::shared_ptr<spdlog::logger> current_logger;

// Always builds a stderr sink, and a file sink when a path is given. A file sink that throws is
// left out, and its error is logged through the new logger, so it reaches stderr.
std::shared_ptr<spdlog::logger> make_logger(const std::string& file_path) {
  std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_sink_mt>()};
  std::string file_error;
  if (!file_path.empty()) {
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file_path));
    } catch (const spdlog::spdlog_ex& e) {
      file_error = e.what();
    }
  }
  auto logger = std::make_shared<spdlog::logger>("tarvos", sinks.begin(), sinks.end());
  logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
  // At info level, events (info), failed calls (warn) and event_failed lines (error) all pass.
  logger->set_level(spdlog::level::info);
  // Few lines, each worth keeping if the process dies right after.
  logger->flush_on(spdlog::level::info);
  if (!file_error.empty()) logger->error("log file not opened: {}", file_error);
  return logger;
}

std::shared_ptr<spdlog::logger> logger() {
  std::lock_guard lock(logger_mutex);
  // Logging before any open gets a logger that writes to stderr only.
  if (!current_logger) current_logger = make_logger("");
  return current_logger;
}

}  // namespace

void open(const std::string& file_path) {
  // Built outside the lock, so opening the file does not block threads that are logging.
  auto fresh = make_logger(file_path);
  std::lock_guard lock(logger_mutex);
  current_logger = std::move(fresh);
}

void failed_call(const FailedCall& call) {
  // Microseconds split into whole milliseconds and a three-digit fraction: 12345 µs is logged as
  // "12.345 ms".
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(call.duration).count();
  // substr stops at the id's length, so a shorter id is logged whole; an empty id is logged as
  // "-".
  const std::string_view session = call.session_id.substr(0, kSessionPrefix);
  std::string_view code = "-";
  if (call.failure && !call.failure->database_code.empty()) code = call.failure->database_code;
  logger()->warn("call {} {}.{} status={} kind={} db={} {}.{:03d} ms",
                 session.empty() ? "-" : session, call.class_name.empty() ? "?" : call.class_name,
                 call.method_name.empty() ? "?" : call.method_name, call.status,
                 call.failure ? kind_name(call.failure->kind) : "-", code, micros / 1000,
                 static_cast<int>(micros % 1000));
}

void event(std::string_view text) {
  // The text is passed as an argument, not as the format string, so braces in it are not read as
  // placeholders.
  logger()->info("{}", text);
}

void event_failed(std::string_view text) {
  logger()->error("{}", text);
}

}  // namespace frame::server_log
