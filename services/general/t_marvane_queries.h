// TMarvane's statement catalogue, and the statements other code (benchmarks,
// tests) names directly. Each statement is defined beside the method body
// that runs it and adds itself to the catalogue there.
#pragma once

#include "frame/query_catalogue.h"

namespace services::marvane {

// Every statement of TMarvane.
frame::QueryCatalogue& queries();

// The companies (plants) the connected database user may work for.
extern const frame::QueryDef& qEmpresa;

// The outgoing notification queue and its attachments; rows are appended and
// stored at once.
extern const frame::QueryDef& tNotificacao;
extern const frame::QueryDef& tNotificacaoAnexo;

}  // namespace services::marvane
