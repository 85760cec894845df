// Production: pre-weighing, posting, cut-mix, tracked inputs, export eligibility, labels.
#pragma once

#include "frame/module_connection.h"
#include "frame/service.h"

namespace services {

class TProducao : public frame::ServiceModule {
 public:
  // Connects at once: a session whose credentials the database refuses gets
  // no production module (the call fails with the database's message and the
  // next call tries again).
  explicit TProducao(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  bool connected() const { return connection_.is_open(); }

 private:
  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

}  // namespace services
