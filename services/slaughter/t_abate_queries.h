// TAbate's statement catalogue and the statements defined in
// t_abate_queries.cpp (those several bodies, benchmarks or tests name). A
// statement only one body runs is defined beside that body. The query name is
// also the result-table name a terminal sees unless a method returns it under
// another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/query_catalogue.h"

namespace frame {
class Query;
}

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

// The terminal-settings read (terminal row, its scale items, the scale
// model): the slaughter terminals end it with the scale model's weight
// columns, the receiving docks with the terminal's own chamber flag.
std::string parametro_terminal_sql(std::string_view last_columns);
// Binds a terminal-settings read for one call: the scale item asked for, or
// the terminal's default item when the item is 0.
void select_terminal(frame::Query& q, std::int64_t empresa_id, const std::string& terminal,
                     std::int64_t item_balanca_id);

}  // namespace services::abate
