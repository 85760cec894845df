// The TPicking statements that more than one file of the module uses: the
// updatable reads whose change sets ApplyChanges writes.
#pragma once

#include "frame/query.h"

namespace services::picking {

extern const frame::QueryDef& tCarrinho;
extern const frame::QueryDef& tItensSeparados;
extern const frame::QueryDef& tSeparacaoOcorrencia;
extern const frame::QueryDef& tConferenciaCarrinho;
extern const frame::QueryDef& tConferenciaItem;
extern const frame::QueryDef& tConferenciaPorLeitura;
extern const frame::QueryDef& tListaRessuprimento;
extern const frame::QueryDef& tRessuprimentoLeitura;
extern const frame::QueryDef& tRessuprimentoOcorrencia;

}  // namespace services::picking
