// The one error type of the frame: the operator message exactly as the plant
// words it (shown on the terminal unchanged) and a stable kind, which the
// server log records for every failed call (the message itself may carry a
// terminal's argument, so it stays out of the log).
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/error.h"

namespace frame {

enum class ErrorKind { BadArgument, NotFound, Conflict, DatabaseBusy, Database, Internal };

class Error : public std::runtime_error {
 public:
  explicit Error(std::string message, ErrorKind kind = ErrorKind::Conflict)
      : std::runtime_error(std::string()),
        message_(std::make_shared<const std::string>(std::move(message))),
        kind_(kind) {}
  ErrorKind kind() const { return kind_; }
  // The whole message; what() stops at a NUL byte an argument may carry.
  const std::string& message() const { return *message_; }
  const char* what() const noexcept override { return message_->c_str(); }

 private:
  std::shared_ptr<const std::string> message_;  // copying an exception must not throw
  ErrorKind kind_;
};

// The whole message of any exception: frame and database errors keep text
// past a NUL byte, which what() would cut.
inline std::string message_of(const std::exception& e) {
  if (const auto* f = dynamic_cast<const Error*>(&e)) return f->message();
  if (const auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
  return e.what();
}

// The log's name of a kind ("bad_argument", "not_found", ...).
const char* kind_name(ErrorKind kind);

// What the log may say about a failure: its kind (database errors and
// unexpected exceptions mapped onto the same kinds) and, for a database
// failure, the database's own error code ("ORA-01017"), never its text.
struct FailureSummary {
  ErrorKind kind = ErrorKind::Internal;
  std::string database_code;
};
FailureSummary summarize(const std::exception& failure);

}  // namespace frame
