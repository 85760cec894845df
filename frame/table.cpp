// In-memory tables: field lookup and the rows of a read result.
#include "frame/table.h"

#include <cctype>

namespace frame {

bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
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
