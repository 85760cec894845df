// The method registry as the JavaScript proxy sees it.
#include "web/proxy_description.h"

#include "frame/service.h"

namespace web {

// Builds one ProxyClass per registry class, keeping the registry's order of classes, methods and
// parameters.
std::vector<ProxyClass> describe_methods(const frame::ServiceRegistry& registry) {
  std::vector<ProxyClass> classes;
  for (const frame::ServerClass& c : registry.classes()) {
    // Filling through the reference is valid because classes grows again only after this class is
    // complete.
    ProxyClass& out = classes.emplace_back(ProxyClass{c.name, {}});
    for (const frame::ServerMethod& m : c.methods) {
      ProxyMethod& method = out.methods.emplace_back(ProxyMethod{m.name, {}});
      for (const frame::Param& p : m.params) {
        // The type text comes from frame::to_string, and in_body from frame::is_body_kind.
        method.params.push_back(
            {p.name, std::string(frame::to_string(p.type)), frame::is_body_kind(p.type)});
      }
    }
  }
  return classes;
}

}  // namespace web
