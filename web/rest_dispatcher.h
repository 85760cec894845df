// The REST dispatcher: /datasnap/rest/<Class>/<Method>/<arguments...>.
// Resolves the verb's method-name prefix, finds or opens the caller's session,
// binds the arguments from the registry's declared types, runs the method on
// the session's instance of the module, and answers with the JSON envelope.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/error.h"
#include "frame/service.h"
#include "frame/settings.h"
#include "web/http_types.h"
#include "web/session_manager.h"

namespace web {

class RestDispatcher {
 public:
  RestDispatcher(const frame::ServiceRegistry& registry, SessionManager& sessions,
                 const frame::ServerSettings& settings, std::string module_dir);

  // For requests whose path begins with "/datasnap". A call that fails
  // leaves one line in the server log.
  HttpResponse handle(const HttpRequest& request) const;

 private:
  // What the log says of a call: registered names only, never the path.
  struct CallRecord {
    std::string_view session_prefix() const { return {session, session_length}; }
    char session[8] = {};
    std::size_t session_length = 0;
    std::string_view class_name;  // the registry's names, once it knows them
    std::string_view method_name;
    std::optional<frame::FailureSummary> failure;
  };
  HttpResponse dispatch(const HttpRequest& request, CallRecord& record) const;
  HttpResponse run_call(Session& session, const std::string& class_name,
                        const std::string& method_name, const std::vector<std::string>& texts,
                        bool carries_body, const std::string& body, int success_status,
                        CallRecord& record) const;

  const frame::ServiceRegistry& registry_;
  SessionManager& sessions_;
  const frame::ServerSettings& settings_;
  std::string module_dir_;
};

}  // namespace web
