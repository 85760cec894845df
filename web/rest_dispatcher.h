// The REST dispatcher: /datasnap/rest/<Class>/<Method>/<arguments...>.
// Resolves the verb's method-name prefix, finds or opens the caller's session,
// binds the arguments from the registry's declared types, runs the method on
// the session's instance of the module, and answers with the JSON envelope.
#pragma once

#include <string>
#include <vector>

#include "frame/service.h"
#include "frame/settings.h"
#include "web/http_types.h"
#include "web/session_manager.h"

namespace web {

class RestDispatcher {
 public:
  RestDispatcher(const frame::ServiceRegistry& registry, SessionManager& sessions,
                 const frame::ServerSettings& settings, std::string module_dir);

  // For requests whose path begins with "/datasnap".
  HttpResponse handle(const HttpRequest& request) const;

 private:
  HttpResponse run_call(Session& session, const std::string& class_name,
                        const std::string& method_name, const std::vector<std::string>& texts,
                        bool carries_body, const std::string& body, int success_status) const;

  const frame::ServiceRegistry& registry_;
  SessionManager& sessions_;
  const frame::ServerSettings& settings_;
  std::string module_dir_;
};

}  // namespace web
