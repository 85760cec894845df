// The slaughter floor: line context, badges, carcass posting, chambers, weights, labels.
#pragma once

#include "frame/service.h"

namespace services {

class TAbate : public frame::ServiceModule {
 public:
  explicit TAbate(frame::ModuleContext& context);
  static frame::ServerClass server_class();

 private:
  frame::ModuleContext context_;
};

}  // namespace services
