// In-memory tables: field lookup and the rows of a read result.
#include "frame/table.h"

#include "db/ascii_case.h"

namespace frame {

bool names_equal(std::string_view a, std::string_view b) {
  return db::iequals(a, b);
}

int Table::field_index(std::string_view field_name) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (names_equal(fields[i].name, field_name)) return static_cast<int>(i);
  }
  return -1;
}

void Table::add_row(std::vector<db::Value> values) {
  Row row;
  row.current = std::move(values);
  rows.push_back(std::move(row));
}

}  // namespace frame
