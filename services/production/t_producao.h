// Production: pre-weighing, posting, cut-mix, tracked inputs, export eligibility, labels.
#pragma once

#include "frame/service.h"

namespace services {

class TProducao : public frame::ServiceModule {
 public:
  explicit TProducao(frame::ModuleContext& context);
  static frame::ServerClass server_class();

 private:
  frame::ModuleContext context_;
};

}  // namespace services
