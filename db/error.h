// The database layer's error: keeps the driver's native code and text, so that
// the operator sees the database's own message ("ORA-01017: ...").
#pragma once

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>

namespace db {

class Error : public std::runtime_error {
 public:
  // OutOfDescriptors: the server process has no file descriptor left, so no
  // file or database could be opened; says nothing about the database itself.
  enum class Kind { Database, Busy, Connect, Unsupported, Conversion, OutOfDescriptors };
  Error(Kind kind, std::string message, int native_code = 0)
      : std::runtime_error(std::string()),
        message_(std::make_shared<const std::string>(std::move(message))),
        kind_(kind),
        native_code_(native_code) {}
  Kind kind() const { return kind_; }
  int native_code() const { return native_code_; }
  // The whole message; what() stops at a NUL byte a value may carry.
  const std::string& message() const { return *message_; }
  const char* what() const noexcept override { return message_->c_str(); }

 private:
  std::shared_ptr<const std::string> message_;  // copying an exception must not throw
  Kind kind_;
  int native_code_;
};

// What the terminal shows when the server has run out of file descriptors,
// instead of the failure of whatever file it then could not open.
inline constexpr const char* kDescriptorShortageMessage =
    "O servidor está sem descritores de arquivo livres (arquivos e conexões abertos demais); "
    "tente novamente em alguns minutos";

// errno values of a descriptor shortage: of this process, or of the system.
inline bool is_descriptor_shortage(int system_errno) {
  return system_errno == EMFILE || system_errno == ENFILE;
}

}  // namespace db
