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

// Company parameters (GetParametros, badge reads, the carcass checks).
extern const frame::QueryDef& qParamCalha;
extern const frame::QueryDef& qParamClassificacao;

// The carcass record (badge reads, the day's movement, posting) and the DIA
// document of an ear tag (GetDIA, the carcass checks).
extern const frame::QueryDef& qRegistroAbate;
extern const frame::QueryDef& qVerificaDia;

// Condition lines a badge read adds to qRegistroAbate for its call: records
// whose badge begins with the number read and, for the badge layout "C", the
// whole badge or its part before "/".
inline constexpr const char* kCrachaCondition =
    "     and substr(r.cracha,1,length(:cracha)) = :cracha ";
inline constexpr const char* kCrachaInteiroCondition =
    "      and (( length(r.cracha) = length(:cracha) ) or ( "
    "substr(r.cracha,1,instr(r.cracha,'/')-1) = :cracha) ) ";

}  // namespace services::abate
