// tarvos --check-queries USER: prepares every statement of every module
// against the database that config.ini (beside the program) names, connected
// as USER with the password read from the first line of standard input (never
// from the command line, where other users of the machine could read it).
#pragma once

#include <iosfwd>
#include <string>

#include "frame/service.h"

namespace host {

// Prints each failing statement with the database's message to `out`, and a
// summary line; answers 0 when every statement passes, 1 otherwise.
int check_queries(const frame::ServiceRegistry& registry, const std::string& config_file,
                  const std::string& user, std::istream& password_input, std::ostream& out);

}  // namespace host
