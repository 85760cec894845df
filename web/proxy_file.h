// The proxy file "js/serverfunctions.js" under the web root: written again
// before it is served when it is missing or older than the program file.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace web {

class ProxyFile {
 public:
  // program_file: the running program or module; empty when unknown (the
  // file is then written only when missing).
  ProxyFile(std::string web_root, std::string program_file, std::function<std::string()> generate);

  // The proxy's path relative to the web root.
  static constexpr const char* kRelativePath = "js/serverfunctions.js";

  // Writes the file when it is missing or stale. Throws std::runtime_error
  // when it cannot be written; the file already there is then left as it was.
  void refresh();

 private:
  bool stale() const;

  std::string root_;
  std::string program_file_;
  std::function<std::string()> generate_;
  std::mutex mutex_;  // one writer at a time
};

}  // namespace web
