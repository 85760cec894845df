// The listener in front of the server container, and the desktop browser.
#include "host/standalone/server_host.h"

#include "db/connection.h"
#include "frame/server_log.h"
#include "host/standalone/browser.h"
#include "web/server_container.h"

namespace host {

namespace {

// Calls still running when the stop's grace period ends must not commit: the
// terminal gets no answer and will post again.
web::ListenerSettings with_rollback_at_deadline(web::ListenerSettings settings) {
  settings.on_grace_expired = [] {
    frame::server_log::event("stop: calls still running after the grace period are rolled back");
    db::refuse_commits();
  };
  return settings;
}

}  // namespace

ServerHost::ServerHost(web::ServerContainer& container, web::ListenerSettings settings)
    : container_(container),
      listener_(std::make_unique<web::HttpListener>(
          [&container](const web::HttpRequest& request) { return container.handle(request); },
          with_rollback_at_deadline(std::move(settings)))) {}

ServerHost::~ServerHost() = default;

bool ServerHost::listening() const {
  return listener_->active();
}
void ServerHost::listen(int port) {
  db::allow_commits();
  try {
    listener_->start(kListenAddress, port);
  } catch (const std::exception&) {
    frame::server_log::event_failed("cannot listen on port " + std::to_string(port));
    throw;
  }
  frame::server_log::event("listening on port " + std::to_string(listener_->port()));
}
int ServerHost::listening_port() const {
  return listener_->port();
}
void ServerHost::stop_listening() {
  const bool was_listening = listener_->active();
  listener_->stop();
  if (was_listening) frame::server_log::event("stopped listening");
}
void ServerHost::end_all_sessions() {
  container_.end_all_sessions();
  frame::server_log::event("all sessions ended");
}
void ServerHost::open_url(const std::string& url) {
  open_in_browser(url);
}

}  // namespace host
