// Shipping and receiving: receiving reads, load lists, loading checks and labels.
#include "services/shipping/t_expedicao.h"

namespace services {

TExpedicao::TExpedicao(frame::ModuleContext& context) : context_(context) {}

frame::ServerClass TExpedicao::server_class() {
  return frame::ServerClass{
      .name = "TExpedicao",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TExpedicao>(c); },
      .methods = {},
  };
}

}  // namespace services
