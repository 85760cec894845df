// The web module: one routing table for both hosts. In order: "/ReverseString"
// (the home page), "/ServerFunctionInvoker" (for requests from the server
// machine only), "/" (the default action), "/datasnap..." (the REST
// dispatcher), static files under the web root, and the default action for
// everything else (the home page for an empty path, else a redirect to the
// script name followed by "/").
#pragma once

#include <memory>
#include <string>

#include "web/http_types.h"

namespace frame {
class ServiceRegistry;
struct RegionalSettings;
}  // namespace frame

namespace web {

class RestDispatcher;

struct WebFrontSettings {
  // Pages' templates, static files and the proxy live here: the current
  // directory of the standalone program, the module's folder under a web server.
  std::string web_root = ".";
  // The proxy file is written again when older than this file.
  std::string program_file;
};

// Page templates under the web root.
inline constexpr const char* kHomePageTemplate = "templates/reversestring.html";
inline constexpr const char* kInvokerPageTemplate = "templates/serverfunctioninvoker.html";

// A request from the server machine itself: the remote address is exactly
// "127.0.0.1", "0:0:0:0:0:0:0:1" or "::1", and no proxy on that machine
// forwarded it for someone else (no "Forwarded" or "X-Forwarded-For" header).
bool is_local_request(const HttpRequest& request);

class WebRouter {
 public:
  WebRouter(const frame::ServiceRegistry& registry, const RestDispatcher& dispatcher,
            const frame::RegionalSettings& regional, WebFrontSettings settings);
  ~WebRouter();

  HttpResponse handle(const HttpRequest& request) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
