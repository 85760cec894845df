// TMarvane's statements: the companies of the logged-in user and the
// notification queue, declared once for every session.
#pragma once

#include "frame/query.h"

namespace services::marvane {

// The companies (plants) the connected database user may work for.
extern const frame::QueryDef qEmpresa;

// The outgoing notification queue and its attachments; rows are appended and
// stored at once.
extern const frame::QueryDef tNotificacao;
extern const frame::QueryDef tNotificacaoAnexo;

}  // namespace services::marvane
