// Export eligibility of a quarter: whether the carcass a quarter was cut from
// may go to a market destination. The rules walk the carcass's slaughter lot,
// origin, Chile classification, pH and maturation readings, age class and
// anomalies against the destination's requirements and stop at the first
// that fails, with the operator's message. Nothing is written.
//
// Production checks a quarter against the destinations of a production
// order's items (their strictest bounds); shipping checks it against the
// destination of an order item. Both feed the same rules with their own
// destination values and the few points where they differ (Variante).
#pragma once

#include <cstdint>
#include <string>

#include "db/connection.h"
#include "frame/settings.h"

namespace services::exportacao {

// The destination's requirements as the caller read them (0 for unset).
struct Destino {
  std::int64_t id_destino_abate = 0;
  std::string sigla;
  std::string descricao;
  int ph = 0;
  int tempo_maturacao = 0;
  int classificado_abate = 0;
  int exigencia_cronologia = 0;
  double qtde_tempo_maturacao = 0;  // hours
  int modelo_rastreabilidade = 0;   // 3 'S', 2 'B', 1 'N', 0 none
  double mes_minimo_cronologia = 0;
  double mes_maximo_cronologia = 0;
  double minimo_ph_maturado = 0;
  double maximo_ph_maturado = 0;
  double minimo_ph = 0;
  double maximo_ph = 0;
};

// Where the production and the shipping checks differ.
struct Variante {
  // Text bound as the destination of the accepted-origin lookup.
  std::string destino_procedencia;
  // Shipping words the Chile classification refusal as a traceability code.
  bool chile_como_sigla = false;
};

// True exactly when the company's slaughter parameters mark an EU-enabled
// plant; a company without parameters is not.
bool habilitado_ue(db::Connection& connection, const std::string& codigo_empresa);

// The business system's verdict on a slaughter lot for a destination: the
// destination it was disqualified for, or "".
std::string desclassifica_destino_lote(db::Connection& connection, std::int64_t id_lote_abate,
                                       std::int64_t id_destino_abate);

// Runs the rules for the quarter `id_lote_entrada` (a number as text); raises
// frame::Error with the failing rule's message, returns when eligible.
void validar(db::Connection& connection, const Destino& destino, bool planta_habilitada_ue,
             const std::string& id_lote_entrada, const Variante& variante,
             const frame::RegionalSettings& regional);

}  // namespace services::exportacao
