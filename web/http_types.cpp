// Host-neutral HTTP request and answer helpers.
#include "web/http_types.h"

namespace web {

// Returns a view into target up to the first '?', so "/a/b?x=1" gives "/a/b"; the view is valid
// only while target lives unchanged.
std::string_view HttpRequest::path() const {
  std::string_view t = target;
  auto q = t.find('?');
  return q == std::string_view::npos ? t : t.substr(0, q);
}

// Only the first '?' splits, so "/a?x=1?y" gives "x=1?y"; without '?' the result is empty.
std::string_view HttpRequest::query() const {
  std::string_view t = target;
  auto q = t.find('?');
  return q == std::string_view::npos ? std::string_view() : t.substr(q + 1);
}

// The map's comparator makes the lookup ignore case; an absent header and one sent with an empty
// value both give "".
std::string HttpRequest::header(std::string_view name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::string_view standard_reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    // Unknown codes get a generic phrase by class: 202 or 102 give "OK", 418 and 599 give "Error".
    default:
      return status < 400 ? "OK" : "Error";
  }
}

}  // namespace web
