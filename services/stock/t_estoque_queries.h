// TEstoque statements that more than one body runs: the pallet picture, a
// box's stock picture, the boxes on a pallet and the addressing rows, which
// are read by the lookups and written back through ApplyChanges.
#pragma once

#include <cstddef>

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
// The live boxes of pallet ID_PALLET with their product, and the pallet's
// fill (standard, allocated, weight, remaining); also read by TProducao.
extern const frame::QueryDef& tPalletCaixasAlocadas;
extern const frame::QueryDef& tPalletCaixasAlocadasResumos;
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

// The items of the barcode layout for code length CAMPO_CHAVE holding column
// COLUNA_RELACIONADA (every item when it is empty).
extern const frame::QueryDef& tParametroCodigoBarras;
// The item of a layout that an ascending sort on SEQUENCIA puts first.
std::size_t primeiro_por_sequencia(const frame::Table& items);

}  // namespace services::estoque
