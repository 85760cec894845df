// The command line of the tarvos program.
#include "host/standalone/command_line.h"

namespace host {

// Arguments are read in order and reading stops at the first error; at most one mode may be given,
// and an option with a value consumes the following argument. With no arguments the mode keeps its
// default.
CommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
  CommandLine result;
  bool mode_given = false;
  // A second mode leaves the first in place and records an error; "--headless --help", for
  // example, gives "Option --help cannot be combined with another mode".
  auto set_mode = [&](CommandLine::Mode mode, std::string_view option) {
    if (mode_given) {
      result.error = "Option " + std::string(option) + " cannot be combined with another mode";
      return;
    }
    mode_given = true;
    result.mode = mode;
  };
  // Because the loop stops once error is set, the reported error is always the first problem and
  // later arguments are not examined.
  for (std::size_t i = 0; i < arguments.size() && result.error.empty(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      set_mode(CommandLine::Mode::kHelp, argument);
    } else if (argument == "--headless") {
      set_mode(CommandLine::Mode::kHeadless, argument);
    } else if (argument == "--create-demo-db") {
      // A missing or empty path is an error, but a path beginning with '-' is accepted.
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        result.error = "Option --create-demo-db needs the path of the database file";
      } else {
        set_mode(CommandLine::Mode::kCreateDemoDatabase, argument);
        result.demo_database_path = std::string(arguments[++i]);
      }
    } else if (argument == "--check-queries") {
      // A following option such as "--headless" is taken as a missing user name rather than
      // checking as a user called "--headless".
      if (i + 1 == arguments.size() || arguments[i + 1].empty() ||
          arguments[i + 1].front() == '-') {
        result.error = "Option --check-queries needs the database user name";
      } else {
        set_mode(CommandLine::Mode::kCheckQueries, argument);
        // The pre-increment consumes the user name so the next pass does not read it as an
        // argument.
        result.check_user = std::string(arguments[++i]);
      }
    } else {
      result.error = "Unknown argument: " + std::string(argument);
    }
  }
  return result;
}

// The program name is inserted as given, so the usage line shows whatever the program was called
// with.
std::string usage_text(std::string_view program) {
  std::string name(program);
  return "Usage: " + name +
         " [--headless | --create-demo-db PATH | --check-queries USER | --help]\n"
         "\n"
         "Tarvos application server of the plant terminals.\n"
         "\n"
         "  (no option)            show the control window (needs a display)\n"
         "  --headless             serve at once on the port of config.ini in the current\n"
         "                         directory (section Server, key Port, default 8080)\n"
         "                         until SIGTERM or SIGINT\n"
         "  --create-demo-db PATH  build the demo plant database at PATH and exit\n"
         "  --check-queries USER   prepare every statement of the modules against the\n"
         "                         database of config.ini beside the program, as USER\n"
         "                         (password on the first line of standard input); print\n"
         "                         each failing statement with the database's message\n"
         "  --help                 show this text\n"
         "\n"
         "Sessions read config.ini beside the program file.\n";
}

}  // namespace host
