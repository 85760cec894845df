// General services: login, company, sequences, clock, printers, print relay, notifications.
#include "services/general/t_marvane.h"

namespace services {

TMarvane::TMarvane(frame::ModuleContext& context) : context_(context) {}

frame::ServerClass TMarvane::server_class() {
  return frame::ServerClass{
      .name = "TMarvane",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TMarvane>(c); },
      .methods = {},
  };
}

}  // namespace services
