// The tarvos command line: modes, the demo database path, refused arguments.
#include "host/standalone/command_line.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Mode = CommandLine::Mode;

// Each case lists the arguments, the expected mode and demo path, and whether an error must be
// set. Mode and path are checked only for accepted cases. The refused cases cover a missing or
// empty value, a second mode option after the first, "--port=80" and a bare word without dashes.
TEST(CommandLine, ModesAndErrors) {
  struct Case {
    std::vector<std::string_view> arguments;
    Mode mode;
    std::string path;
    bool error;
  };
  const Case cases[] = {
      {{}, Mode::kWindow, "", false},
      {{"--headless"}, Mode::kHeadless, "", false},
      {{"--help"}, Mode::kHelp, "", false},
      {{"-h"}, Mode::kHelp, "", false},
      {{"--create-demo-db", "/tmp/plant.db"}, Mode::kCreateDemoDatabase, "/tmp/plant.db", false},
      {{"--create-demo-db"}, Mode::kWindow, "", true},
      {{"--create-demo-db", ""}, Mode::kWindow, "", true},
      {{"--check-queries"}, Mode::kWindow, "", true},
      {{"--check-queries", "--headless"}, Mode::kCheckQueries, "", true},
      {{"--headless", "--help"}, Mode::kHeadless, "", true},
      {{"--port=80"}, Mode::kWindow, "", true},
      {{"headless"}, Mode::kWindow, "", true},
  };
  for (const Case& c : cases) {
    CommandLine command = parse_command_line(c.arguments);
    // Failures are labelled by the first argument, or by "(none)" when the list is empty.
    std::string label = c.arguments.empty() ? "(none)" : std::string(c.arguments.front());
    // A non-empty error string is what marks the arguments as refused.
    EXPECT_EQ(!command.error.empty(), c.error) << label << ": " << command.error;
    if (!c.error) {
      EXPECT_EQ(command.mode, c.mode) << label;
      EXPECT_EQ(command.demo_database_path, c.path) << label;
    }
  }
}

// The word after --check-queries is kept verbatim as check_user; without that word the line is
// refused (the bare "--check-queries" case above).
TEST(CommandLine, CheckQueriesTakesTheUser) {
  const CommandLine command = parse_command_line({"--check-queries", "ZENDA"});
  EXPECT_TRUE(command.error.empty()) << command.error;
  EXPECT_EQ(command.mode, Mode::kCheckQueries);
  EXPECT_EQ(command.check_user, "ZENDA");
}

// The message quotes the refused argument exactly as given.
TEST(CommandLine, UnknownArgumentIsNamed) {
  EXPECT_EQ(parse_command_line({"--verbose"}).error, "Unknown argument: --verbose");
}

}  // namespace
}  // namespace host
