// The server container: registered classes, sessions and the REST dispatcher.
#include "web/server_container.h"

#include "frame/ini_file.h"
#include "frame/server_log.h"
#include "frame/service.h"
#include "frame/settings.h"
#include "web/rest_dispatcher.h"
#include "web/router.h"
#include "web/session_manager.h"

namespace web {

// Members are built in declaration order, so settings exists before server_settings reads
// settings.module_dir, sessions and server_settings exist before dispatcher receives them, and
// dispatcher exists before router; destruction runs in reverse, so router goes first.
struct ServerContainer::Impl {
  Impl(const frame::ServiceRegistry& registry, ContainerSettings s)
      : settings(std::move(s)),
        server_settings(frame::ServerSettings::load(
            frame::IniFile(settings.module_dir + "/config.ini"), settings.module_dir)),
        dispatcher(registry, sessions, server_settings, settings.module_dir),
        router(registry, dispatcher, server_settings.regional,
               {.web_root = settings.web_root.empty() ? settings.module_dir : settings.web_root,
                .program_file = settings.program_file}) {
    // The session limits from config.ini are applied only after every member has been built; the
    // idle time-out is not set here, so the SessionManager default of 20 minutes stays in force.
    sessions.set_max_sessions(server_settings.sessions.max_sessions);
    sessions.set_connection_idle(
        std::chrono::seconds(server_settings.sessions.connection_idle_seconds));
    // The log opens only once all members have been built; if any member constructor throws, this
    // body never runs and "server started" is not logged.
    frame::server_log::open(server_settings.log_file);
    frame::server_log::event("server started");
  }

  ContainerSettings settings;
  frame::ServerSettings server_settings;
  SessionManager sessions;
  RestDispatcher dispatcher;
  WebRouter router;
};

ServerContainer::ServerContainer(const frame::ServiceRegistry& registry, ContainerSettings settings)
    : impl_(std::make_unique<Impl>(registry, std::move(settings))) {}

ServerContainer::~ServerContainer() {
  // Sessions are ended here, while dispatcher and router still exist, before the unique_ptr
  // destroys Impl; "server stopped" is logged after the sessions have been ended.
  impl_->sessions.end_all();
  frame::server_log::event("server stopped");
}

HttpResponse ServerContainer::handle(const HttpRequest& request) {
  return impl_->router.handle(request);
}

void ServerContainer::end_all_sessions() {
  impl_->sessions.end_all();
}

SessionManager& ServerContainer::sessions() {
  return impl_->sessions;
}

const ContainerSettings& ServerContainer::settings() const {
  return impl_->settings;
}

const frame::ServerSettings& ServerContainer::server_settings() const {
  return impl_->server_settings;
}

}  // namespace web
