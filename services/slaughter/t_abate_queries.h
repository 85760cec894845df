// TAbate's statement catalogue and the statements defined in
// t_abate_queries.cpp (those several bodies, benchmarks or tests name). A
// statement only one body runs is defined beside that body. The query name is
// also the result-table name a terminal sees unless a method returns it under
// another.
#pragma once

#include "frame/query_catalogue.h"

namespace services::abate {

// Every statement of TAbate.
frame::QueryCatalogue& queries();

// Company parameters and terminal device settings.
extern const frame::QueryDef& qParamCalha;
extern const frame::QueryDef& qParamClassificacao;
extern const frame::QueryDef& tParametroTerminal;

// Reference tables shown in the terminals' pick lists.
extern const frame::QueryDef& qLinhaProducao;
extern const frame::QueryDef& qGenero;
extern const frame::QueryDef& qDestino;
extern const frame::QueryDef& qTipificacao;
extern const frame::QueryDef& qQualidade;
extern const frame::QueryDef& qIdade;
extern const frame::QueryDef& qRaca;
extern const frame::QueryDef& qCamara;
extern const frame::QueryDef& qTrilho;
extern const frame::QueryDef& qProcedencia;
extern const frame::QueryDef& qBanda;
extern const frame::QueryDef& qOcorrenciaQualidade;

// Schedule, sequences, species and ages, disqualification motives.
extern const frame::QueryDef& qEscala;
extern const frame::QueryDef& qSequence;
extern const frame::QueryDef& qGeneroPorIdade;
extern const frame::QueryDef& qIdadePorGenero;
extern const frame::QueryDef& qBuscaMotivoDesclassificacao;
extern const frame::QueryDef& qMotivoDesclassificacao;

// Carcass records, badges, ear tags and DIA documents.
extern const frame::QueryDef& qRegistroAbate;
extern const frame::QueryDef& qRegistroAbateResumo;
extern const frame::QueryDef& qVerificaDia;
extern const frame::QueryDef& qRegistroAbteOcorrencia;

// Condition lines a badge read adds to qRegistroAbate for its call: records
// whose badge begins with the number read and, for the badge layout "C", the
// whole badge or its part before "/".
inline constexpr const char* kCrachaCondition =
    "     and substr(r.cracha,1,length(:cracha)) = :cracha ";
inline constexpr const char* kCrachaInteiroCondition =
    "      and (( length(r.cracha) = length(:cracha) ) or ( "
    "substr(r.cracha,1,instr(r.cracha,'/')-1) = :cracha) ) ";

}  // namespace services::abate
