// The shipping dock's load lists: the statements terminals read and edit
// (load list, customer orders, order items, loaded boxes, production checks),
// the change sets ApplyChanges takes for them, and the operator permissions
// the server checks before closing or reversing.
#pragma once

#include <vector>

#include "db/connection.h"
#include "frame/delta_application.h"
#include "frame/query.h"

namespace services::expedicao {

// The boxes loaded on the order items of a load list; loading stores its
// rows into zenda_ven.item_pedido_lote.
extern const frame::QueryDef& tMovimentoSaida;

// The change sets of the shipping terminals, in the order ApplyChanges
// accepts them: "tMovimentoSaida", "tItemPedido", "tRomaneio", "tPedidos"
// (the receiving read "tItemRecebimento" goes between these and
// "tConferenciaProducao").
std::vector<frame::DeltaEntry> entradas_expedicao();
frame::DeltaEntry entrada_conferencia_producao();

// Recomputes an order item from its loaded boxes (the business system's
// package), inside the caller's transaction.
void atualiza_item_pedido(db::Connection& connection, const db::Value& sequencial_item_pedido);

// Refuses the operation with "Usuário sem permissão para esta operação!"
// unless the connected database user's employee record grants `permissao`
// (a column of zenda_rh.funcionario).
void exige_permissao(db::Connection& connection, const char* permissao);

}  // namespace services::expedicao
