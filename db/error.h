// The database layer's error: keeps the driver's native code and text, so that
// the operator sees the database's own message ("ORA-01017: ...").
#pragma once

#include <stdexcept>
#include <string>

namespace db {

class Error : public std::runtime_error {
 public:
  enum class Kind { Database, Busy, Connect, Unsupported, Conversion };
  Error(Kind kind, std::string message, int native_code = 0)
      : std::runtime_error(std::move(message)), kind_(kind), native_code_(native_code) {}
  Kind kind() const { return kind_; }
  int native_code() const { return native_code_; }

 private:
  Kind kind_;
  int native_code_;
};

}  // namespace db
