// Production: pre-weighing, posting, cut-mix, tracked inputs, export eligibility, labels.
#include "services/production/t_producao.h"

namespace services {

TProducao::TProducao(frame::ModuleContext& context)
    : context_(context), connection_(context.session, context.settings) {
  connection_.get();
}

frame::ServerClass TProducao::server_class() {
  return frame::ServerClass{
      .name = "TProducao",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TProducao>(c); },
      .methods = {},
  };
}

}  // namespace services
