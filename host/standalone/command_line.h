// The command line of the tarvos program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct CommandLine {
  enum class Mode { kWindow, kHeadless, kHelp, kCreateDemoDatabase, kCheckQueries };
  Mode mode = Mode::kWindow;
  std::string demo_database_path;  // kCreateDemoDatabase
  std::string check_user;          // kCheckQueries
  std::string error;               // set when the arguments are not understood
};

CommandLine parse_command_line(const std::vector<std::string_view>& arguments);

// The --help text.
std::string usage_text(std::string_view program);

}  // namespace host
