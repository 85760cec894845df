// The running program's folder, asked of the operating system.
#include "host/standalone/program_folder.h"

#include <unistd.h>

#include <climits>

namespace host {

std::string directory_of(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string program_folder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  return directory_of(std::string_view(buffer, static_cast<std::size_t>(n)));
}

}  // namespace host
