// The document text written directly against the JSON tree's dump: the same
// bytes for every table, the tree's replacement characters for text that is
// not UTF-8, and the tree's errors for values that do not fit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame/error.h"
#include "frame/table_codec.h"

namespace {

using frame::Field;
using frame::Row;
using frame::RowState;
using frame::Table;

// The reference text is the tree's compact dump with non-ASCII text left as it is and bytes that
// are not UTF-8 replaced instead of thrown. table_document_text must match it byte for byte.
std::string tree_text(const Table& t) {
  return frame::table_to_json(t).dump(-1, ' ', false,
                                      nlohmann::ordered_json::error_handler_t::replace);
}

// Builds one table that reaches every escaping and typing path at once. It has a quote and a
// backslash in the names, one field of each data type, key, null and origin flags, rows in all
// four states, and a change log.
Table awkward_table() {
  Table t;
  t.name = "tCaixa \"A\"";
  t.source_name = "qCaixa\\";
  t.fields = {Field{.name = "ID", .type = db::DataType::Integer},
              Field{.name = "PESO", .type = db::DataType::Decimal, .size = 12, .scale = 3},
              Field{.name = "NOME", .type = db::DataType::Text, .size = 40},
              Field{.name = "DIA", .type = db::DataType::DateTime},
              Field{.name = "FOTO", .type = db::DataType::Blob},
              Field{.name = "OBS", .type = db::DataType::Unknown}};
  t.fields[0].in_key = t.fields[0].in_where = true;
  t.fields[0].allow_null = false;
  t.fields[2].origin = "DS_NOME";
  std::string controls;
  // Characters 0 through 31 each need a JSON escape, so the writer's escaping is compared with the
  // tree's for every one of them.
  for (int c = 0; c < 0x20; ++c) controls.push_back(static_cast<char>(c));
  controls += "\x7f\"\\/ é 🐂 \xe2\x82\xac";
  t.add_row({std::int64_t{1}, 12.5, "Câmara 3", db::DateTime::from_parts(2026, 12, 14, 6, 30),
             db::Blob{std::string("\0\xff", 2)}, controls});
  // Holds the smallest 64-bit integer, an empty string and nulls. The Unknown column holds an
  // integer here, where row 0 gave it text.
  t.add_row({INT64_MIN, -0.001, "", nullptr, nullptr, std::int64_t{7}});
  // Rows pushed directly carry their state. The Inserted row has current values only, the Modified
  // row has both, and the Deleted row has only originals with an empty current.
  t.rows.push_back(
      Row{RowState::Inserted, {std::int64_t{2}, 1.0, "x", nullptr, nullptr, nullptr}, {}});
  t.rows.push_back(Row{RowState::Modified,
                       {std::int64_t{3}, nullptr, "novo", nullptr, nullptr, nullptr},
                       {std::int64_t{3}, 2.0, "velho", nullptr, nullptr, nullptr}});
  t.rows.push_back(
      Row{RowState::Deleted, {}, {std::int64_t{4}, nullptr, nullptr, nullptr, nullptr, nullptr}});
  // The log names rows by index, here the Deleted row (4) before the Inserted row (2), so journal
  // order is compared too.
  t.changes = {4, 2};
  return t;
}

TEST(TableDocumentWriter, WritesTheBytesTheTreeDumps) {
  const Table t = awkward_table();
  EXPECT_EQ(frame::table_document_text(t), tree_text(t));
  // A table with only a name checks the empty column list and the empty row list.
  Table empty;
  empty.name = "qVazia";
  EXPECT_EQ(frame::table_document_text(empty), tree_text(empty));
}

// Dates written digit by digit (milliseconds, early years) and values held
// in another kind than their column's, which take the tree's conversions.
TEST(TableDocumentWriter, DatesAndValuesOfAnotherKindAsTheWireWritesThem) {
  Table t;
  t.name = "tPesagem";
  t.fields = {Field{.name = "DIA", .type = db::DataType::DateTime},
              Field{.name = "NOME", .type = db::DataType::Text, .size = 10},
              Field{.name = "ID", .type = db::DataType::Integer}};
  // The fraction of seconds is written as ".123". Integer 12 in a Text column becomes "12", and
  // 40.0 in an Integer column becomes 40.
  t.add_row({db::DateTime::from_parts(2026, 3, 2, 5, 7, 9.123), std::int64_t{12}, 40.0});
  // Year 5 is written as four digits, "0005", and the string "77" is read into the Integer column
  // as 77.
  t.add_row({db::DateTime::from_parts(5, 1, 2, 3, 4, 5), 2.5, "77"});
  // A bare date string in the DateTime column comes out with a zero time of day.
  t.add_row({"2026-12-14", "Câmara", std::int64_t{-3}});
  const std::string text = frame::table_document_text(t);
  EXPECT_EQ(text, tree_text(t));
  // Each row's Original object must appear verbatim, with RowID counting rows from 0 in the order
  // they were added.
  for (const char* expected :
       {R"({"RowID":0,"Original":{"DIA":"20260302T050709.123","NOME":"12","ID":40}})",
        R"({"RowID":1,"Original":{"DIA":"00050102T030405","NOME":"2.5","ID":77}})",
        R"({"RowID":2,"Original":{"DIA":"20261214T000000","NOME":"Câmara","ID":-3}})"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(TableDocumentWriter, TextThatIsNotUtf8GetsTheTreesReplacement) {
  // Each string breaks UTF-8 in a different way, one of them at its very end. The writer must
  // produce the tree's replacement for each.
  for (const std::string bad :
       {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ok\xe2\x82"}) {
    Table t = awkward_table();
    // Index 2 is the Text column NOME of the first row.
    t.rows[0].current[2] = db::Value(bad);
    EXPECT_EQ(frame::table_document_text(t), tree_text(t));
  }
}

TEST(TableDocumentWriter, FaultsAreTheTreesToReport) {
  Table t = awkward_table();
  t.rows[0].current[0] = db::Value("um");  // not an integer
  // The writer must throw frame::Error, as the tree does, rather than write partial text.
  EXPECT_THROW(frame::table_document_text(t), frame::Error);
  Table journal = awkward_table();
  journal.changes = {0};  // an unchanged row in the change log
  EXPECT_THROW(frame::table_document_text(journal), frame::Error);
}

}  // namespace
