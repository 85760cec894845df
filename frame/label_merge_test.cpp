// Label merge: the rules a template author relies on, as golden label texts.
#include "frame/label_merge.h"

#include <gtest/gtest.h>

#include "frame/error.h"

namespace {

using db::Value;

frame::Table data_of(std::vector<std::string> columns, std::vector<std::vector<Value>> rows) {
  frame::Table table;
  for (auto& name : columns) table.fields.push_back({.name = std::move(name)});
  for (auto& row : rows) table.add_row(std::move(row));
  return table;
}

struct Case {
  const char* id;
  std::string body;
  frame::Table data;
  frame::LabelRows rows;
  frame::LineBreaks breaks;
  std::vector<std::string> labels;
};

using frame::LabelRows;
using frame::LineBreaks;

TEST(LabelMerge, GoldenLabels) {
  const auto day = [](int h, int n, int s) {
    return Value(db::DateTime::from_parts(2026, 3, 9, h, n, s));
  };
  const Case cases[] = {
      {"three-rows-in-order",
       "^XA^FD<<CRACHA>>^FS^XZ",
       data_of({"CRACHA"}, {{"000123"}, {"000124"}, {"000125"}}),
       LabelRows::EachRow,
       LineBreaks::AsWritten,
       {"^XA^FD000123^FS^XZ", "^XA^FD000124^FS^XZ", "^XA^FD000125^FS^XZ"}},
      {"placeholder-case-ignored",
       "<<banda>>|<<Banda>>|<<BANDA>>|<<bAnDa>>",
       data_of({"BANDA"}, {{"A"}}),
       LabelRows::EachRow,
       LineBreaks::AsWritten,
       {"A|A|A|A"}},
      {"unknown-placeholder-kept",
       "<<PESO>> <<TIPIFICACAO>> <<>> <<PESO",
       data_of({"PESO"}, {{std::int64_t{250}}}),
       LabelRows::EachRow,
       LineBreaks::AsWritten,
       {"250 <<TIPIFICACAO>> <<>> <<PESO"}},
      // A value holding a later column's placeholder is filled again; one
      // holding an earlier column's stays as it came from the database.
      {"later-column-replaced-again",
       "<<A>>/<<B>>/<<C>>",
       data_of({"A", "B", "C"}, {{"x<<C>>", "y<<A>>", "z"}}),
       LabelRows::EachRow,
       LineBreaks::AsWritten,
       {"xz/y<<A>>/z"}},
      // The text produced so far is searched: a placeholder formed by a value
      // and the body around it names a later column.
      {"placeholder-formed-by-a-value",
       "<<<<A>>X>> <<<A>>",
       data_of({"A", "BX"}, {{"B", "ok"}}),
       LabelRows::EachRow,
       LineBreaks::AsWritten,
       {"ok <B"}},
      {"values-in-regional-format",
       "[<<N>>][<<I>>][<<D>>][<<M>>][<<T>>][<<S>>]",
       data_of({"N", "I", "D", "M", "T", "S"},
               {{nullptr, std::int64_t{-42}, 155.3, day(0, 0, 0), day(7, 5, 3), "ç€Ω"}}),
       LabelRows::EachRow,
       LineBreaks::AsWritten,
       {"[][-42][155,3][09/03/2026][09/03/2026 07:05:03][ç€Ω]"}},
      {"each-row-without-rows",
       "<<A>>",
       data_of({"A"}, {}),
       LabelRows::EachRow,
       LineBreaks::AsWritten,
       {}},
      {"first-row-without-rows-empties-query-columns",
       "<<A>>|<<b>>|<<OUTRA>>",
       data_of({"A", "B"}, {}),
       LabelRows::FirstRow,
       LineBreaks::AsWritten,
       {"||<<OUTRA>>"}},
      {"repeated-without-rows",
       "<<A>>",
       data_of({"A"}, {}),
       LabelRows::FirstRowRepeated,
       LineBreaks::AsWritten,
       {}},
      {"first-row-only",
       "<<A>>",
       data_of({"A"}, {{"1"}, {"2"}}),
       LabelRows::FirstRow,
       LineBreaks::AsWritten,
       {"1"}},
      {"first-row-repeated-per-row",
       "<<A>>",
       data_of({"A"}, {{"1"}, {"2"}, {"3"}}),
       LabelRows::FirstRowRepeated,
       LineBreaks::AsWritten,
       {"1", "1", "1"}},
      // Line breaks carried by values are turned too; CR LF stays one.
      {"crlf",
       "^XA\n<<A>>\r\n^XZ\n",
       data_of({"A"}, {{"a\nb\rc"}}),
       LabelRows::FirstRow,
       LineBreaks::CrLf,
       {"^XA\r\na\r\nb\rc\r\n^XZ\r\n"}},
      {"line-breaks-as-written",
       "^XA\n<<A>>\r\n",
       data_of({"A"}, {{"x"}}),
       LabelRows::FirstRow,
       LineBreaks::AsWritten,
       {"^XA\nx\r\n"}},
  };
  const frame::RegionalSettings br;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(frame::merge_labels(c.body, c.data, c.rows, br, c.breaks), c.labels);
  }
}

// A long label with characters beyond one byte arrives whole; the declared
// size lets readers that check it accept the text.
TEST(LabelMerge, ResultTableKeepsLongUtf8LabelsWhole) {
  std::string repeated;
  while (repeated.size() < 4500) repeated += "^FO10,10^FDç€Ω^FS";
  const std::string body = "^XA^FD<<NOME>>^FS" + repeated;
  const frame::Table data = data_of({"NOME"}, {{"Açougue"}, {"X"}});
  frame::Table result =
      frame::label_result_table(frame::merge_labels(body, data, LabelRows::EachRow, {}));
  EXPECT_EQ(result.name, "tResultZPL");
  ASSERT_EQ(result.fields.size(), 1u);
  EXPECT_EQ(result.fields[0].name, "TEXTO_ZPL");
  EXPECT_EQ(result.fields[0].type, db::DataType::Text);
  ASSERT_EQ(result.rows.size(), 2u);
  const std::string first = "^XA^FDAçougue^FS" + repeated;
  EXPECT_EQ(result.rows[0].current.at(0), Value(first));
  EXPECT_EQ(result.rows[1].current.at(0), Value("^XA^FDX^FS" + repeated));
  EXPECT_EQ(result.fields[0].size, static_cast<int>(first.size()));

  const frame::Table small = frame::label_result_table({"^XA^XZ"});
  EXPECT_EQ(small.fields[0].size, 4000);
  EXPECT_TRUE(frame::label_result_table({}).rows.empty());
}

// Values that each carry the next column's placeholder twice would double
// the label per column; the merge stops instead of exhausting memory.
TEST(LabelMerge, RefusesALabelThatGrowsWithoutEnd) {
  std::vector<std::string> columns;
  std::vector<Value> row;
  for (int i = 0; i < 40; ++i) {
    columns.push_back("C" + std::to_string(i));
    row.emplace_back("<<C" + std::to_string(i + 1) + ">><<C" + std::to_string(i + 1) + ">>");
  }
  const frame::Table data = data_of(columns, {row});
  EXPECT_THROW(frame::merge_labels("<<C0>>", data, LabelRows::EachRow, {}), frame::Error);
}

}  // namespace
