// General services: login, company, sequences, clock, printers, print relay, notifications.
#pragma once

#include "frame/service.h"

namespace services {

class TMarvane : public frame::ServiceModule {
 public:
  explicit TMarvane(frame::ModuleContext& context);
  static frame::ServerClass server_class();

 private:
  frame::ModuleContext context_;
};

}  // namespace services
