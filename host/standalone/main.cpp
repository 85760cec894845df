// Entry point of tarvos, the standalone server: the server container first,
// then the control window, or headless mode for service managers.
#include <signal.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "frame/ini_file.h"
#include "frame/server_log.h"
#include "frame/settings.h"
#include "host/standalone/check_queries.h"
#include "host/standalone/command_line.h"
#include "host/standalone/control_panel.h"
#include "host/standalone/control_window.h"
#include "host/standalone/descriptor_limit.h"
#include "host/standalone/headless.h"
#include "host/standalone/program_folder.h"
#include "services/demo_database.h"
#include "services/registry.h"
#include "web/server_container.h"

namespace {

// The window and headless mode read and write config.ini in the current
// directory; sessions read the one beside the program file.
constexpr const char* kSettingsPath = "./config.ini";

int create_demo_database(const std::string& path) {
  try {
    services::create_demo_database(path);
    const services::DemoDatabaseSummary s = services::summarize_demo_database(path);
    std::cout << "Demo database created: " << path << " (with " << path << ".sequences)\n"
              << "  schema folder: " << services::schema_folder() << "\n"
              << "  users (passwords in schema/README.md): " << services::kDemoUser << ", "
              << services::kDemoSlaughterOperator << ", " << services::kDemoShippingOperator << "\n"
              << "  companies for " << services::kDemoUser << ": " << s.companies << "\n"
              << "  carcasses: " << s.carcasses_today << " slaughtered today, " << s.carcasses_total
              << " in all\n"
              << "  pallets: " << s.pallets << "; boxes: " << s.live_boxes << " in stock, "
              << s.shipped_boxes << " shipped\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tarvos: cannot create the demo database: " << e.what() << "\n";
    return 1;
  }
}

// A default database that cannot serve is named in the log at start, before
// the first terminal finds it; the server still starts, as other aliases may
// serve.
void report_default_database(const web::ServerContainer& container) {
  const frame::IniFile settings(kSettingsPath);
  const std::string alias =
      settings.get(host::kServerSection, host::kDatabaseKey, host::kDefaultDatabase);
  const std::string problem = db::database_problem(alias, container.server_settings().databases);
  if (!problem.empty()) frame::server_log::event_failed("default database: " + problem);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  std::string_view program = argc > 0 ? argv[0] : "tarvos";
  host::CommandLine command = host::parse_command_line(arguments);
  if (!command.error.empty()) {
    std::cerr << "tarvos: " << command.error << "\n\n" << host::usage_text(program);
    return 2;
  }
  switch (command.mode) {
    case host::CommandLine::Mode::kHelp:
      std::cout << host::usage_text(program);
      return 0;
    case host::CommandLine::Mode::kCreateDemoDatabase:
      return create_demo_database(command.demo_database_path);
    case host::CommandLine::Mode::kCheckQueries:
      return host::check_queries(services::registry(), host::program_folder() + "/config.ini",
                                 command.check_user, std::cin, std::cout);
    case host::CommandLine::Mode::kWindow:
      if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0') {
        std::cerr << "tarvos: no display (DISPLAY is not set); run tarvos --headless to serve "
                     "without the control window\n";
        return 2;
      }
      break;
    case host::CommandLine::Mode::kHeadless:
      // Before any thread exists, so that every thread inherits the mask.
      host::block_stop_signals();
      break;
  }
  // A terminal that drops its connection must not kill the server.
  ::signal(SIGPIPE, SIG_IGN);
  // Sessions' database connections and terminals' sockets share this limit.
  host::raise_descriptor_limit();

  try {
    // Pages, static files and the JavaScript proxy are served from the
    // current directory; the proxy is written again when the program is newer.
    web::ServerContainer container(services::registry(), {.module_dir = host::program_folder(),
                                                          .web_root = ".",
                                                          .program_file = host::program_file()});
    report_default_database(container);
    if (command.mode == host::CommandLine::Mode::kHeadless)
      return host::run_headless(container, kSettingsPath);
    return host::run_control_window(container, kSettingsPath);
  } catch (const std::exception& e) {
    std::cerr << "tarvos: " << e.what() << "\n";
    return 1;
  }
}
