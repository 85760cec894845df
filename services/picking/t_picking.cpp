// Picking: separation lists, address suggestion, replenishment and the cart label.
#include "services/picking/t_picking.h"

namespace services {

TPicking::TPicking(frame::ModuleContext& context) : context_(context) {}

frame::ServerClass TPicking::server_class() {
  return frame::ServerClass{
      .name = "TPicking",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TPicking>(c); },
      .methods = {},
  };
}

}  // namespace services
