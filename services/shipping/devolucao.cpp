// TExpedicao: returned boxes. A read of a return order is checked against
// what was sold and what the return report lists, and goes into the order's
// return lot.
#include "frame/error.h"
#include "services/shipping/recepcao_leitura.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services::expedicao {

void receive_returned(TExpedicao&, db::Connection&, ReceivingRead&, const db::Value&) {
  throw frame::Error("Recepção de devolução ainda não disponível neste servidor");
}

}  // namespace services::expedicao
