// The JavaScript client proxy ("js/serverfunctions.js"): an object per server
// class with a function per server method, calling the server over the REST
// contract (verbs, quoted names, path arguments, bodies, sessions).
#pragma once

#include <string>
#include <vector>

#include "web/proxy_description.h"

namespace web {

// How the proxy calls one method: the verb and the method segment of the path.
struct ProxyCall {
  std::string verb;       // "GET", "POST", "PUT", "DELETE"
  std::string path_name;  // method name as it goes into the path (before encoding)
  bool quoted = false;    // enclosed in %22 so that the verb adds no prefix
};
ProxyCall proxy_call(const ProxyMethod& method);

std::string generate_js_proxy(const std::vector<ProxyClass>& classes);

}  // namespace web
