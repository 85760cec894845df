// The one error type of the frame: the operator message exactly as the plant
// words it (shown on the terminal unchanged), a stable kind, and an internal
// detail for the server side only.
#pragma once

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

}  // namespace frame
