// Headless mode: the server without a window, for service managers and
// containers. Listens at once on the port of config.ini and stops cleanly on
// SIGTERM or SIGINT.
#pragma once

#include <string>

namespace web {
class ServerContainer;
}

namespace host {

// Blocks SIGTERM and SIGINT in the calling thread. Call it before any other
// thread exists: threads inherit the mask, so the signals then wait for
// run_headless instead of killing the process in the middle of a call.
void block_stop_signals();

// Reads "Server"/"Port" (default 8080) and the listener settings from the
// settings file, serves until SIGTERM or SIGINT, then stops the listener and
// ends every session. Returns the process exit code: 0 after a clean stop,
// non-zero (with the reason on stderr) when the port is not a number or
// cannot be bound.
int run_headless(web::ServerContainer& container, const std::string& settings_path);

}  // namespace host
