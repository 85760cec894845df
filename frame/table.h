// An in-memory table: what a result table or a terminal's change set holds
// once decoded. Rows keep their current and original values and their state,
// and the change log keeps the order in which the terminal made the changes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"

namespace frame {

struct Field {
  std::string name;
  db::DataType type = db::DataType::Text;
  int size = 0;  // characters of a text field; digits of a number (0: unknown)
  int scale = 0;
  bool allow_null = true;
  bool base = true;  // comes from a base table (not computed or joined)
  bool in_update = false;
  bool in_where = false;
  bool in_key = false;
  std::string origin;  // ORIGIN column name in the update table, when it differs

  bool operator==(const Field&) const = default;
};

enum class RowState { Unchanged, Inserted, Modified, Deleted };

struct Row {
  RowState state = RowState::Unchanged;
  std::vector<db::Value> current;   // unchanged rows: the values; deleted rows: empty
  std::vector<db::Value> original;  // modified and deleted rows: the values before the change
};

class Table {
 public:
  std::string name;
  std::string source_name;
  std::vector<Field> fields;
  std::vector<Row> rows;
  // Row indices in the order the changes were made (the change log).
  std::vector<std::size_t> changes;

  // Index of a field by name in any letter case; -1 when absent.
  int field_index(std::string_view field_name) const;

  // Appends an unchanged row (a read result).
  void add_row(std::vector<db::Value> values);
};

// Table, field and list names compare with ASCII letter case ignored.
bool names_equal(std::string_view a, std::string_view b);

}  // namespace frame
