// The running program's folder, asked of the operating system.
#include "host/standalone/program_folder.h"

#include <unistd.h>

#include <climits>

#include "frame/ini_file.h"

namespace host {

std::string program_file() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string program_folder() {
  const std::string file = program_file();
  return file.empty() ? "." : frame::directory_of(file);
}

}  // namespace host
