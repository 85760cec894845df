// Validation of sequence names that arrive from terminals.
#include "frame/sequence_name.h"

#include <cctype>

#include "frame/error.h"
#include "frame/query.h"

namespace frame {

namespace {

// Accepts 1 to 128 characters that start with a letter and continue with letters, digits, _, $ or
// #. For example, "SEQ_1" passes and "1SEQ" fails on its first character.
bool is_identifier(std::string_view s) {
  if (s.empty() || s.size() > 128 || !std::isalpha(static_cast<unsigned char>(s.front())))
    return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#')
      return false;
  return true;
}

}  // namespace

std::string checked_sequence_name(db::Connection& connection, std::string_view name) {
  // Only the first dot splits the name, so for "a.b.c" the second part "b.c" fails on its dot; a
  // name passes only with exactly one dot.
  const auto dot = name.find('.');
  const bool well_formed = dot != std::string_view::npos && is_identifier(name.substr(0, dot)) &&
                           is_identifier(name.substr(dot + 1));
  // The shape is checked first, so a malformed name never reaches sequence_exists. Both failures
  // raise the same error, so the answer does not tell them apart.
  if (!well_formed || !connection.sequence_exists(name))
    throw Error("ORA-02289: sequence does not exist", ErrorKind::NotFound);
  return std::string(name);
}

db::ResultSet next_sequence_value(db::Connection& connection, std::string_view name,
                                  std::string_view column) {
  const std::string checked = checked_sequence_name(connection, name);
  // Only the checked name is spliced into the SQL; column is inserted as it is given.
  return connection.query("SELECT " + checked + ".NEXTVAL " + std::string(column) + " FROM DUAL");
}

Table sequence_value_table(db::Connection& connection, std::string_view name,
                           std::string table_name) {
  // One Integer field named ID, matching the default column name that next_sequence_value selects.
  const QueryDef shape{.name = std::move(table_name),
                       .fields = {{.name = "ID", .type = db::DataType::Integer}}};
  return to_table(shape, next_sequence_value(connection, name));
}

}  // namespace frame
