// Stock: addressing, inventories, pallets and stock labels.
#include "services/stock/t_estoque.h"

namespace services {

TEstoque::TEstoque(frame::ModuleContext& context) : context_(context) {}

frame::ServerClass TEstoque::server_class() {
  return frame::ServerClass{
      .name = "TEstoque",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TEstoque>(c); },
      .methods = {},
  };
}

}  // namespace services
