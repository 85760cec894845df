// The slaughter floor: line context, badges, carcass posting, chambers, weights, labels.
#include "services/slaughter/t_abate.h"

namespace services {

TAbate::TAbate(frame::ModuleContext& context) : context_(context) {}

frame::ServerClass TAbate::server_class() {
  return frame::ServerClass{
      .name = "TAbate",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TAbate>(c); },
      .methods = {},
  };
}

}  // namespace services
