// The statement check of the command line.
#include "host/standalone/check_queries.h"

#include <exception>
#include <istream>
#include <ostream>

#include "frame/ini_file.h"
#include "frame/module_connection.h"
#include "frame/query_catalogue.h"
#include "frame/query_check.h"
#include "frame/settings.h"

namespace host {

// Only the first line of password_input is the password; a trailing carriage return from a CRLF
// line is dropped. The config is then loaded, a connection opened with the same session fields a
// client session uses, and every statement prepared. Any exception, from an unreadable config to a
// refused login, becomes a single "cannot check" line and exit code 1.
int check_queries(const frame::ServiceRegistry& registry, const std::string& config_file,
                  const std::string& user, std::istream& password_input, std::ostream& out) {
  std::string password;
  std::getline(password_input, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  try {
    const frame::IniFile ini(config_file);
    const frame::ServerSettings settings =
        frame::ServerSettings::load(ini, frame::directory_of(config_file));
    // Connected as a session is: the application role and the language settings.
    frame::SessionData session;
    session.set("database", ini.get("Server", "Database"));
    session.set("username", user);
    session.set("password", password);
    frame::ModuleConnection connection(session, settings);
    const auto problems = frame::check_queries(connection.get(), registry);
    std::size_t statements = 0;
    // Classes without a query catalogue add nothing; this count feeds only the summary line and
    // does not depend on the problems found.
    for (const auto& c : registry.classes())
      if (c.queries) statements += c.queries->definitions().size();
    for (const auto& p : problems) out << p.module << "." << p.query << ": " << p.message << "\n";
    out << statements << " statements checked, " << problems.size() << " problems\n";
    return problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    out << "cannot check the statements: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace host
