// The pallet picture the stock and production terminals read ("tPallet") and
// the candidate pallets of a product wrapped around it. Both modules run the
// same statement; the production floor reads its own pallets by production
// order and never lists a pallet without warehouse.
#pragma once

#include <string>
#include <string_view>

namespace services::pallet {

struct Variante {
  // The column after ENCERRAR_PALLET: ID_RECEPCAO_PALLET (the largest
  // receiving order on the pallet) or ID_PRODUCAO_PALLET (the largest
  // production order among its stock lots).
  bool ordem_producao = false;
  // A pallet without warehouse counts as warehouse 0 (stock) or never
  // matches (production).
  bool almoxarifado_sem_padrao = false;
};

// Open pallets ("C", "I") with product, customer, order, chamber, address and
// fill; parameters ID_PALLET, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO
// (numbers, 0 = any) and ORIGEM (text, "0" = any).
std::string pallet_sql(Variante variante);

// The pallets of `base` not yet stored that still have room (RESTANTE > 0),
// in the order given.
std::string pallets_com_espaco_sql(const std::string& base, std::string_view order_by);

// Pallet models with the columns terminals read, restricted by `where`.
std::string modelo_pallet_sql(std::string_view where);

}  // namespace services::pallet
