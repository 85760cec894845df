// TEstoque statements that more than one body runs: the pallet picture, a
// box's stock picture, the boxes on a pallet and the addressing rows, which
// are read by the lookups and written back through ApplyChanges.
#pragma once

#include "frame/query.h"

namespace services::estoque {

// Open pallets ("C", "I") with their product, customer, order, chamber,
// address and fill; parameters ID_PALLET, SEQUENCIAL_PRODUTO,
// CODIGO_ALMOXARIFADO (numbers, 0 = any) and ORIGEM (text, "0" = any).
extern const frame::QueryDef& tPallet;
// tPallet wrapped: the open pallets not yet stored that still have room
// (RESTANTE > 0), for a product, warehouse, origin and receiving order.
extern const frame::QueryDef& tPalletProduto;
// The company's pallet parameters (codigo_empresa), with the
// homogeneous-pallet label template.
extern const frame::QueryDef& tParamPallet;
// A box's stock picture by NUMERO_CAIXA, live lots first.
extern const frame::QueryDef& tEtiquetaProduto;
// The live boxes of pallet ID_PALLET.
extern const frame::QueryDef& tEtiquetasNoPallet;
// The box locator: the lots of box NUMERO_CAIXA (text) or of pallet
// ID_PALLET (number), one row per box number.
extern const frame::QueryDef& tLocalizaCaixa;
// Addressing rows: only their shape is read; terminals insert rows.
extern const frame::QueryDef& tEnderecamentoCaixa;
extern const frame::QueryDef& tEnderecamentoPallet;

}  // namespace services::estoque
