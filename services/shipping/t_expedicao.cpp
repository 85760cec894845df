// Shipping and receiving: receiving reads, load lists, loading checks and labels.
#include "services/shipping/t_expedicao.h"

#include "frame/error.h"

namespace services {

TExpedicao::TExpedicao(frame::ModuleContext& context)
    : context_(context), connection_(context.session, context.settings) {}

db::Connection& TExpedicao::connection(frame::CallContext& call) {
  try {
    return connection_.get();
  } catch (const std::exception& e) {
    call.mark_failed(frame::message_of(e), "application/json");
    throw;
  }
}

frame::ServerClass TExpedicao::server_class() {
  return frame::ServerClass{
      .name = "TExpedicao",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TExpedicao>(c); },
      .methods = {},
  };
}

}  // namespace services
