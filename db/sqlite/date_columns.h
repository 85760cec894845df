// Which result columns of an Oracle query hold dates. The test plant database
// keeps a DATE as its day number (a REAL), so a date that comes out of an
// expression (MAX of a date column, NVL of dates, TO_DATE, a scalar sub-query,
// CASE or DECODE choosing a date, date plus days) has no declared type of its
// own: the statement's words say that it is a date.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace db::sqlite {

// The columns of one table or view: name (upper case) -> holds dates.
using TableColumnKinds = std::map<std::string, bool>;

// Finds a table or view by its lower-case name ("zenda_pcp.lote_entrada",
// "dual"); nullptr when there is none.
using ColumnKindLookup = std::function<const TableColumnKinds*(const std::string& table)>;

// Names (upper case) of the result columns of `sql` whose values are dates;
// empty for a statement that is not a query or that cannot be read.
std::set<std::string> date_result_columns(std::string_view sql, const ColumnKindLookup& lookup);

}  // namespace db::sqlite
