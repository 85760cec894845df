// Shipping and receiving: receiving reads, load lists, loading checks and labels.
#pragma once

#include "frame/service.h"

namespace services {

class TExpedicao : public frame::ServiceModule {
 public:
  explicit TExpedicao(frame::ModuleContext& context);
  static frame::ServerClass server_class();

 private:
  frame::ModuleContext context_;
};

}  // namespace services
