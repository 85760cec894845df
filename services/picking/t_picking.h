// Picking: separation lists, address suggestion, replenishment and the cart label.
#pragma once

#include "frame/service.h"

namespace services {

class TPicking : public frame::ServiceModule {
 public:
  explicit TPicking(frame::ModuleContext& context);
  static frame::ServerClass server_class();

 private:
  frame::ModuleContext context_;
};

}  // namespace services
