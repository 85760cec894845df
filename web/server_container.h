// The server container: created once per process before any request, it owns
// the registered service-module classes, the session manager and the REST
// dispatcher, and admits callers (authentication).
#pragma once

#include <memory>
#include <string>

#include "web/http_types.h"

namespace frame {
class ServiceRegistry;
struct ServerSettings;
}  // namespace frame

namespace web {

class SessionManager;

struct ContainerSettings {
  // Directory of the running module file: config.ini is read from here at
  // every session opening.
  std::string module_dir;
  // Folder of the pages' templates, static files and the JavaScript proxy;
  // empty: module_dir.
  std::string web_root;
  // The running program or module file: the proxy is written again when older.
  std::string program_file;
};

class ServerContainer {
 public:
  ServerContainer(const frame::ServiceRegistry& registry, ContainerSettings settings);
  ~ServerContainer();

  // Routes one request through the web module: "/datasnap/..." to the REST
  // dispatcher, other paths to the pages and static files.
  HttpResponse handle(const HttpRequest& request);

  // Ends every session (frees their service-module instances and connections).
  void end_all_sessions();

  SessionManager& sessions();
  const ContainerSettings& settings() const;
  // Regional formats, database aliases and limits read from config.ini at creation.
  const frame::ServerSettings& server_settings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
