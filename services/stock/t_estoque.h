// Stock: addressing, inventories, pallets and stock labels.
#pragma once

#include "frame/service.h"

namespace services {

class TEstoque : public frame::ServiceModule {
 public:
  explicit TEstoque(frame::ModuleContext& context);
  static frame::ServerClass server_class();

 private:
  frame::ModuleContext context_;
};

}  // namespace services
