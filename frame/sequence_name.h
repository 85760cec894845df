// Sequence names that terminals send are written into SQL ("SELECT " + name +
// ".NEXTVAL ..."), so only a schema-qualified identifier naming an existing
// sequence is let through.
#pragma once

#include <string>
#include <string_view>

#include "db/connection.h"
#include "frame/table.h"

namespace frame {

// The name as given when it is "schema.sequence" (letters, digits, _, $, #)
// and the sequence exists; otherwise raises frame::Error with Oracle's
// "ORA-02289: sequence does not exist".
std::string checked_sequence_name(db::Connection& connection, std::string_view name);

// Draws the next value of the sequence a terminal names, after the check
// above: one row, one column named `column`.
db::ResultSet next_sequence_value(db::Connection& connection, std::string_view name,
                                  std::string_view column = "ID");

// The answer of a terminal's GetSequence: the table `table_name` with one
// integer column ID holding the value drawn.
Table sequence_value_table(db::Connection& connection, std::string_view name,
                           std::string table_name);

}  // namespace frame
