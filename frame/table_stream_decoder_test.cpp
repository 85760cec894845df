// The streaming reader of table documents against the whole-document reader:
// for every document it takes, both must give the same table; documents in
// an unusual shape go to the whole-document reader.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame/table_codec.h"
#include "frame/table_codec_detail.h"

namespace {

using frame::CodecLimits;
using frame::Table;

// Both readers' tables, compared by what they encode to (names, fields,
// states, values, originals and journal order all show in the document).
void expect_same_reading(const std::string& document, bool streamed) {
  // The streaming reader runs with default limits. An empty result means it left the document to
  // the whole-document reader.
  const auto fast = frame::decode_table_streaming(document, {});
  // `streamed` states whether the fast path must take this document. When it declines, there is
  // nothing to compare.
  ASSERT_EQ(fast.has_value(), streamed) << document;
  if (!fast) return;
  const Table whole = frame::table_from_json(frame::parse_table_json(document, {}), {});
  // Tables are compared through their encoded JSON. changes is compared as well, so journal order
  // must agree.
  EXPECT_EQ(frame::table_to_json(*fast), frame::table_to_json(whole)) << document;
  EXPECT_EQ(fast->changes, whole.changes) << document;
}

// Wraps the members as FDBS.Manager.TableList[0], the only place where the streaming reader turns
// a RowList into rows, and puts the update journal after the tables.
std::string table_document(const std::string& table_members, const std::string& changes = "[]") {
  return R"({"FDBS":{"Version":15,"Manager":{"UpdatesRegistry":true,"TableList":[{)" +
         table_members + R"(}],"RelationList":[],"UpdatesJournal":{"Changes":)" + changes + "}}}}";
}

const std::string kColumns =
    R"("ColumnList":[{"Name":"ID","DataType":"Int64","OInKey":true},)"
    R"({"Name":"PESO","DataType":"FmtBCD","Precision":12,"Scale":3},)"
    R"({"Name":"NOME","DataType":"WideString","Size":40},)"
    R"({"Name":"DIA","DataType":"DateTime"},{"Name":"FOTO","DataType":"Blob"}])";

TEST(TableStreamDecoder, ReadsWhatTheWholeDocumentReaderReads) {
  // The rows are meant to cover a missing RowState (read as Unchanged) and Inserted with a null
  // Original. They also cover Modified with an unknown nested member to skip, Deleted with a null
  // Current, a null RowState, an empty Original, and RowIDs out of sequence.
  const std::string rows =
      R"("RowList":[)"
      R"({"RowID":0,"Original":{"ID":1,"PESO":"12.5","NOME":"Câmara","DIA":"20261214T063000"}},)"
      R"({"RowState":"Inserted","RowID":7,"Current":{"ID":2,"FOTO":"AAH/"},"Original":null},)"
      R"({"RowID":2,"Original":{"ID":3,"PESO":1.25},"RowState":"Modified",)"
      R"("Current":{"ID":3,"PESO":null},"Extra":{"a":[1,{"b":[]}]}},)"
      R"({"RowID":3,"RowState":"Deleted","Original":{"ID":4,"NOME":"x"},"Current":null},)"
      R"({"RowID":4,"RowState":null,"Original":{}}])";
  const struct {
    std::string document;
    bool streamed;
  } cases[] = {
      {table_document(R"("Name":"tCaixa","SourceName":"qCaixa","TabID":0,)" + kColumns + "," + rows,
                      R"([{"TabID":0,"RowID":3},{"TabID":0,"RowID":7}])"),
       true},
      // Name and TabID after the rows; a journal that leaves a change out.
      {table_document(kColumns + "," + rows + R"(,"TabID":0,"Name":"tCaixa")",
                      R"([{"TabID":0,"RowID":2}])"),
       true},
      {table_document(R"("Name":"t",)" + kColumns + R"(,"RowList":[])"), true},
      // Rows before their columns: only the whole document can say.
      {table_document(rows + R"(,"Name":"t",)" + kColumns), false},
      // Doubtful rows are left to the whole-document reader.
      {table_document(R"("Name":"t",)" + kColumns +
                      R"(,"RowList":[{"RowID":0,"Original":{"ID":1,"ID":2}}])"),
       false},
      {table_document(R"("Name":"t",)" + kColumns +
                      R"(,"RowList":[{"RowID":0,"RowID":1,"Original":{}}])"),
       false},
      {table_document(R"("Name":"t",)" + kColumns +
                      R"(,"RowList":[{"RowID":0,"Original":{"ID":1},"Original":null}])"),
       false},
      {table_document(R"("Name":"t",)" + kColumns + R"(,"RowList":[],"RowList":[]})"), false},
  };
  // Every case must both match the expected choice of reader and, when streamed, match the
  // whole-document reading.
  for (const auto& c : cases) expect_same_reading(c.document, c.streamed);
}

TEST(TableStreamDecoder, FaultyDocumentsAreLeftToTheWholeDocumentReader) {
  for (const std::string& faulty : {
           // These documents are meant to be refused or doubtful: text in an integer column, an
           // unknown column, a row without RowID, and a Deleted row without originals. They also
           // include a journal naming a row that has no change, text after the document, and a
           // list of two tables. Whatever the cause, the fast reader must decline each one.
           table_document(R"("Name":"t",)" + kColumns +
                          R"(,"RowList":[{"RowID":0,"Original":{"ID":"um"}}])"),
           table_document(R"("Name":"t",)" + kColumns +
                          R"(,"RowList":[{"RowID":0,"Original":{"OUTRA":1}}])"),
           table_document(R"("Name":"t",)" + kColumns + R"(,"RowList":[{"Original":{}}])"),
           table_document(R"("Name":"t",)" + kColumns +
                          R"(,"RowList":[{"RowID":0,"RowState":"Deleted"}])"),
           table_document(R"("Name":"t",)" + kColumns + R"(,"RowList":[{"RowID":0,"Original":{}}])",
                          R"([{"TabID":0,"RowID":0}])"),
           table_document(R"("Name":"t",)" + kColumns + R"(,"RowList":[])") + " trailing",
           std::string(R"({"FDBS":{"Manager":{"TableList":[{"Name":"a",)") + kColumns +
               R"(,"RowList":[]},{"Name":"b",)" + kColumns + R"(,"RowList":[]}]}}})",
       }) {
    EXPECT_FALSE(frame::decode_table_streaming(faulty, {}).has_value()) << faulty;
  }
  // Two rows against a limit of one: the reader declines once the row count passes max_rows.
  const std::string rows = R"(,"RowList":[{"RowID":0,"Original":{}},{"RowID":1,"Original":{}}])";
  EXPECT_FALSE(frame::decode_table_streaming(table_document(R"("Name":"t",)" + kColumns + rows),
                                             CodecLimits{.max_rows = 1})
                   .has_value());
}

}  // namespace
