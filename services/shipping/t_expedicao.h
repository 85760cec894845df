// Shipping and receiving: receiving reads, load lists, loading checks and labels.
#pragma once

#include "frame/module_connection.h"
#include "frame/service.h"

namespace services {

class TExpedicao : public frame::ServiceModule {
 public:
  explicit TExpedicao(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  // The module's connection, opened on first use. The docks read a failed
  // connect from the status line too: the answer is marked (500, the message
  // as reason phrase, JSON content type) before the error is raised again.
  db::Connection& connection(frame::CallContext& call);

 private:
  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

}  // namespace services
