// Opening a page in the desktop's default browser.
#pragma once

#include <string>

namespace host {

// Starts the desktop's default handler (xdg-open) on the URL, detached from
// this process: it is not waited for and survives the server. The URL goes
// to the program as one argument, never through a shell. Throws
// std::runtime_error when the handler cannot be started.
void open_in_browser(const std::string& url);

}  // namespace host
