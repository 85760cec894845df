// What the JavaScript proxy and the method invoker page know of the server
// methods: classes, methods, parameter names and how each parameter travels.
// Read from the method registry in one function, so that the proxy follows
// any change to how the registry declares methods.
#pragma once

#include <string>
#include <vector>

namespace frame {
class ServiceRegistry;
}

namespace web {

struct ProxyParam {
  std::string name;
  std::string type;      // "String", "Double", "Integer", "Boolean", "TJSONObject", "TFDJSONDeltas"
  bool in_body = false;  // a JSON object or delta list, sent as the request body
};

struct ProxyMethod {
  std::string name;
  std::vector<ProxyParam> params;
};

struct ProxyClass {
  std::string name;
  std::vector<ProxyMethod> methods;
};

std::vector<ProxyClass> describe_methods(const frame::ServiceRegistry& registry);

}  // namespace web
