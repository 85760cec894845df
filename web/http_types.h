// Host-neutral HTTP request and answer: what the listener (or the web-server
// module) hands to the server and gets back. Header names compare in any case.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"  // CaseInsensitiveLess

namespace web {

using HeaderMap = std::multimap<std::string, std::string, db::CaseInsensitiveLess>;

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query exactly as sent, not decoded
  // The web server's path to the extension module ("/scripts/TarvosServer"):
  // target is the path after it. Empty in the standalone host.
  std::string script_name;
  HeaderMap headers;
  std::string body;
  std::string remote_addr;  // "127.0.0.1", "::1", ...
  int server_port = 0;

  // The path part of the target (still percent-encoded) and the query text.
  std::string_view path() const;
  std::string_view query() const;
  // First header of that name, or empty.
  std::string header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string reason;  // empty: the standard phrase of the status
  std::string content_type = "application/json";
  HeaderMap headers;
  std::string body;
};

using RequestHandler = std::function<HttpResponse(const HttpRequest&)>;

// The standard reason phrase of a status code ("OK", "Not Found", ...).
std::string_view standard_reason(int status);

}  // namespace web
