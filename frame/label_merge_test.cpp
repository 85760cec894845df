// Label merge: the rules a template author relies on, as golden label texts.
#include "frame/label_merge.h"

#include <gtest/gtest.h>

#include <random>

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
      // ... also where a value's "<" meets one of the body.
      {"placeholder-formed-at-joins",
       "<<<A>>|<<C>><B>>",
       data_of({"A", "C", "B"}, {{"<B>>", "<", "b"}}),
       LabelRows::EachRow,
       LineBreaks::AsWritten,
       {"b|b"}},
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

// The merge keeps track of where placeholders can begin instead of searching
// the whole label once per column; it must give exactly what the plain rule
// gives: per column in order, every occurrence in the text so far, left to
// right, without searching the inserted value again. Bodies and values drawn
// from a few characters make overlaps, nesting and joins common.
std::string plain_rule(std::string text, const frame::Table& data, const frame::Row& row) {
  for (std::size_t i = 0; i < data.fields.size(); ++i) {
    const std::string& name = data.fields[i].name;
    const std::string& value = row.current[i].text();
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = text.find("<<"); at != std::string::npos; at = text.find("<<", at)) {
      if (text.size() - at >= name.size() + 4 && text.compare(at + 2 + name.size(), 2, ">>") == 0 &&
          db::iequals(std::string_view(text).substr(at + 2, name.size()), name)) {
        out.append(text, copied, at - copied).append(value);
        at += name.size() + 4;
        copied = at;
      } else {
        ++at;
      }
    }
    text = out.append(text, copied, std::string::npos);
  }
  return text;
}

TEST(LabelMerge, SameAsThePlainRuleOnOverlapsAndJoins) {
  std::mt19937 random(20261214);
  const std::string alphabet = "<<>>ABb";
  const auto draw = [&](std::size_t max) {
    std::string s(random() % (max + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  const frame::Table shape = data_of({"A", "B", "AB"}, {});
  for (int n = 0; n < 20000; ++n) {
    frame::Table data = shape;
    std::vector<Value> row;
    for (std::size_t c = 0; c < data.fields.size(); ++c) row.emplace_back(draw(6));
    data.add_row(std::move(row));
    const std::string body = draw(16);
    const std::string expected = plain_rule(body, data, data.rows[0]);
    ASSERT_EQ(frame::merge_label(body, data, data.rows[0], {}), expected) << "body " << body;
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
