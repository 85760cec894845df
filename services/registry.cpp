// The six service-module classes, registered under the names terminals call.
#include "services/registry.h"

#include "services/general/t_marvane.h"
#include "services/picking/t_picking.h"
#include "services/production/t_producao.h"
#include "services/shipping/t_expedicao.h"
#include "services/slaughter/t_abate.h"
#include "services/stock/t_estoque.h"

namespace services {

const frame::ServiceRegistry& registry() {
  // A function-local static filled by the lambda on the first call; C++ guarantees that
  // initialisation runs once even when first calls race, and the classes are added in the order
  // listed here.
  static const frame::ServiceRegistry instance = [] {
    frame::ServiceRegistry r;
    r.add(TMarvane::server_class());
    r.add(TAbate::server_class());
    r.add(TEstoque::server_class());
    r.add(TProducao::server_class());
    r.add(TPicking::server_class());
    r.add(TExpedicao::server_class());
    return r;
  }();
  return instance;
}

}  // namespace services
