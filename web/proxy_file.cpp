// Writing the proxy file. A reader must never see half a file: the text goes
// to a temporary file in the same folder, which then replaces the proxy in
// one rename.
#include "web/proxy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace web {

namespace fs = std::filesystem;

ProxyFile::ProxyFile(std::string web_root, std::string program_file,
                     std::function<std::string()> generate)
    : root_(std::move(web_root)),
      program_file_(std::move(program_file)),
      generate_(std::move(generate)) {}

bool ProxyFile::stale() const {
  std::error_code ec;
  const auto written = fs::last_write_time(fs::path(root_) / kRelativePath, ec);
  if (ec) return true;
  if (program_file_.empty()) return false;
  const auto program = fs::last_write_time(program_file_, ec);
  return !ec && written < program;
}

void ProxyFile::refresh() {
  std::lock_guard lock(mutex_);
  if (!stale()) return;
  const fs::path target = fs::path(root_) / kRelativePath;
  const auto fail = [](const std::string& what) {
    throw std::runtime_error("Cannot write the JavaScript proxy: " + what);
  };
  std::error_code ec;
  fs::create_directory(target.parent_path(), ec);
  if (ec) fail(ec.message());
  std::string temp = (target.parent_path() / ".serverfunctions.js.XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) fail(std::strerror(errno));
  const std::string text = generate_();
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const int write_error = written == text.size() ? 0 : (errno ? errno : EIO);
  ::fchmod(fd, 0644);  // mkstemp makes it private; the web server reads it
  if (::close(fd) != 0 || write_error != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = write_error ? write_error : errno;
    ::unlink(temp.c_str());
    fail(std::strerror(error));
  }
}

}  // namespace web
