// The listener in front of the server container, and the desktop browser.
#include "host/standalone/server_host.h"

#include "host/standalone/browser.h"
#include "web/server_container.h"

namespace host {

ServerHost::ServerHost(web::ServerContainer& container, web::ListenerSettings settings)
    : container_(container),
      listener_(std::make_unique<web::HttpListener>(
          [&container](const web::HttpRequest& request) { return container.handle(request); },
          settings)) {}

ServerHost::~ServerHost() = default;

bool ServerHost::listening() const {
  return listener_->active();
}
void ServerHost::listen(int port) {
  listener_->start(kListenAddress, port);
}
int ServerHost::listening_port() const {
  return listener_->port();
}
void ServerHost::stop_listening() {
  listener_->stop();
}
void ServerHost::end_all_sessions() {
  container_.end_all_sessions();
}
void ServerHost::open_url(const std::string& url) {
  open_in_browser(url);
}

}  // namespace host
