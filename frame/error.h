// The one error type of the frame: the operator message exactly as the plant
// words it (shown on the terminal unchanged) and a stable kind, which the
// server log records for every failed call (the message itself may carry a
// terminal's argument, so it stays out of the log).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace frame {

enum class ErrorKind { BadArgument, NotFound, Conflict, DatabaseBusy, Database, Internal };

class Error : public std::runtime_error {
 public:
  explicit Error(std::string message, ErrorKind kind = ErrorKind::Conflict)
      : std::runtime_error(std::move(message)), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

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
