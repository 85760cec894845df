// Table codec: round trips of every column type and of a change set, the
// document layout terminals read, and refusal of each kind of bad input.
#include "frame/table_codec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame/base64.h"
#include "frame/error.h"
#include "frame/zlib_stream.h"

namespace frame {
namespace {

using ojson = nlohmann::ordered_json;

// Builds a column with only name, type, size and scale set; every flag keeps the Field default, so
// callers set the flags they mean to check afterwards.
Field field(std::string name, db::DataType type, int size = 0, int scale = 0) {
  Field f;
  f.name = std::move(name);
  f.type = type;
  f.size = size;
  f.scale = scale;
  return f;
}

// A read result with every type, nulls and the awkward values of the plant.
Table every_type() {
  // Name and source name are distinct so the round trip shows that each travels in its own member.
  Table t;
  t.name = "tRegistroAbate";
  t.source_name = "qRegistroAbate";
  t.fields = {field("ID_REGISTRO", db::DataType::Integer),
              field("PESO", db::DataType::Decimal, 15, 3),
              field("DESCRICAO", db::DataType::Text, 60),
              field("DATA_ABATE", db::DataType::DateTime), field("FOTO", db::DataType::Blob)};
  // These flags are spread over the columns so that the layout test sees mixed values: PESO, for
  // example, must come out with OInUpdate true and OInWhere and OInKey false.
  t.fields[0].in_key = t.fields[0].in_where = true;
  t.fields[0].allow_null = false;
  t.fields[1].in_update = true;
  // A column that is not a base column and has an origin exercises the optional origin member on
  // the way out and back.
  t.fields[2].base = false;
  t.fields[2].origin = "DS_PRODUTO";
  // The explicit length 7 is needed because the literal holds a zero byte; without it the string
  // would end at that byte. The bytes also include CR, LF, a quote and a backslash, and the layout
  // test expects them as the Base64 text "AAH/DQoiXA==".
  std::string binary("\0\x01\xFF\r\n\"\\", 7);
  t.add_row({std::int64_t{1}, 123.456, "Meia carcaça dianteira",
             db::DateTime::from_parts(2026, 3, 1), db::Blob{binary}});
  // Empty text and an empty blob must survive as values distinct from null.
  t.add_row({std::int64_t{-42}, -0.005, "", db::DateTime::from_parts(1999, 12, 31, 23, 59, 58),
             db::Blob{""}});
  // INT64_MAX must travel as a JSON integer, 1e12 + 0.125 is exact in a double, and the text mixes
  // accented letters with a four-byte UTF-8 character.
  t.add_row({INT64_MAX, 1e12 + 0.125, "ÁÉÍÓÚ ãõ ç 🐂",
             db::DateTime::from_parts(2024, 2, 29, 6, 0, 1), nullptr});
  // A row of nothing but nulls is written with an empty value object, because null values are left
  // out as members.
  t.add_row({nullptr, nullptr, nullptr, nullptr, nullptr});
  return t;
}

// Compares every column attribute, then each row's state, current and original values, and the
// journal. The ASSERTs on the sizes stop the test before the loops could index past the shorter
// list.
void expect_same_table(const Table& a, const Table& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.source_name, b.source_name);
  ASSERT_EQ(a.fields.size(), b.fields.size());
  for (std::size_t i = 0; i < a.fields.size(); ++i) {
    const Field &x = a.fields[i], &y = b.fields[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.type, y.type) << x.name;
    EXPECT_EQ(x.size, y.size) << x.name;
    EXPECT_EQ(x.scale, y.scale) << x.name;
    // std::tie compares all six flags and the origin in one expectation, with the column name as
    // context.
    EXPECT_EQ(std::tie(x.allow_null, x.base, x.in_update, x.in_where, x.in_key, x.origin),
              std::tie(y.allow_null, y.base, y.in_update, y.in_where, y.in_key, y.origin))
        << x.name;
  }
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    EXPECT_EQ(a.rows[r].state, b.rows[r].state) << "row " << r;
    EXPECT_EQ(a.rows[r].current, b.rows[r].current) << "row " << r;
    EXPECT_EQ(a.rows[r].original, b.rows[r].original) << "row " << r;
  }
  EXPECT_EQ(a.changes, b.changes);
}

// The full wire path: document text, zlib, Base64, and back with the default limits.
TEST(TableCodec, EveryTypeRoundTripsThroughTheWireText) {
  const Table t = every_type();
  const std::string text = encode_table(t);
  expect_same_table(decode_table(text, {}), t);
}

// For a read result, every row is Unchanged, so no row carries a RowState and the journal is an
// empty Changes list.
TEST(TableCodec, ReadResultDocumentLayout) {
  const ojson doc = table_to_json(every_type());
  const ojson& manager = doc["FDBS"]["Manager"];
  EXPECT_EQ(doc["FDBS"]["Version"], 15);
  EXPECT_EQ(manager["UpdatesJournal"], ojson::parse(R"({"Changes":[]})"));
  const ojson& table = manager["TableList"][0];
  // A decimal column writes its size and scale as Precision and Scale instead of Size, and its
  // type as FmtBCD.
  EXPECT_EQ(table["ColumnList"][1].dump(),
            R"({"class":"Column","Name":"PESO","DataType":"FmtBCD","Precision":15,"Scale":3,)"
            R"("AllowNull":true,"Base":true,"OInUpdate":true,"OInWhere":false,"OInKey":false})");
  // An Unchanged row puts its values under Original. Integers are JSON numbers, decimals are text,
  // and 2026-03-01 is written as 20260301T000000.
  EXPECT_EQ(table["RowList"][0].dump(),
            R"({"RowID":0,"Original":{"ID_REGISTRO":1,"PESO":"123.456",)"
            R"("DESCRICAO":"Meia carcaça dianteira","DATA_ABATE":"20260301T000000",)"
            R"("FOTO":"AAH/DQoiXA=="}})");
  EXPECT_EQ(table["RowList"][1]["Original"]["PESO"], "-0.005");
  EXPECT_EQ(table["RowList"][1]["Original"]["DATA_ABATE"], "19991231T235958");
  EXPECT_EQ(table["RowList"][2]["Original"]["ID_REGISTRO"], INT64_MAX);
  // This row is the one of all nulls, so its Original object is empty.
  EXPECT_EQ(table["RowList"][3].dump(), R"({"RowID":3,"Original":{}})");  // nulls are absent
}

// The four row states and a journal whose order differs from the row order.
Table change_set() {
  // No source name is set here, and only the first row goes through add_row, which makes it
  // Unchanged; the other rows are built with their state, current values and original values.
  Table t;
  t.name = "qPlanoCamara";
  t.fields = {field("ID_PLANO", db::DataType::Integer),
              field("QTDE", db::DataType::Decimal, 10, 2)};
  t.fields[0].in_key = true;
  t.add_row({std::int64_t{1}, 10.0});  // unchanged
  // An inserted row has only current values, so only Current is written for it.
  Row inserted{RowState::Inserted, {std::int64_t{2}, 20.5}, {}};
  // The null QTDE in the current values makes Current lack that member, while Original keeps
  // 30.25.
  Row modified{RowState::Modified, {std::int64_t{3}, nullptr}, {std::int64_t{3}, 30.25}};
  // A deleted row has only original values.
  Row deleted{RowState::Deleted, {}, {std::int64_t{4}, 40.0}};
  t.rows.push_back(inserted);
  t.rows.push_back(modified);
  t.rows.push_back(deleted);
  // The journal order 3, 1, 2 differs from the row order 1, 2, 3, so the test shows that change
  // order is kept.
  t.changes = {3, 1, 2};
  return t;
}

TEST(TableCodec, ChangeSetKeepsStatesOriginalsAndJournalOrder) {
  const Table t = change_set();
  const ojson doc = table_to_json(t);
  const ojson& rows = doc["FDBS"]["Manager"]["TableList"][0]["RowList"];
  EXPECT_EQ(rows[1].dump(),
            R"({"RowID":1,"RowState":"Inserted","Current":{"ID_PLANO":2,"QTDE":"20.5"}})");
  EXPECT_EQ(rows[2].dump(),
            R"({"RowID":2,"RowState":"Modified","Original":{"ID_PLANO":3,"QTDE":"30.25"},)"
            R"("Current":{"ID_PLANO":3}})");
  // 40.0 is written as "40", the shortest text that reads back.
  EXPECT_EQ(rows[3].dump(),
            R"({"RowID":3,"RowState":"Deleted","Original":{"ID_PLANO":4,"QTDE":"40"}})");
  // Each journal entry names TabID 0 and the row's index as RowID.
  EXPECT_EQ(doc["FDBS"]["Manager"]["UpdatesJournal"]["Changes"].dump(),
            R"([{"TabID":0,"RowID":3},{"TabID":0,"RowID":1},{"TabID":0,"RowID":2}])");
  expect_same_table(decode_table(encode_table(t), {}), t);
}

// The reader keeps the journal's entries first and appends the changed rows it left out in row
// order. With only row 2 listed, that gives 2, 1, 3; with no journal at all it gives 1, 2, 3.
TEST(TableCodec, ChangedRowsMissingFromTheJournalFollowInRowOrder) {
  ojson doc = table_to_json(change_set());
  doc["FDBS"]["Manager"]["UpdatesJournal"]["Changes"] = ojson::parse(R"([{"TabID":0,"RowID":2}])");
  EXPECT_EQ(table_from_json(doc, {}).changes, (std::vector<std::size_t>{2, 1, 3}));
  doc["FDBS"]["Manager"].erase("UpdatesJournal");
  EXPECT_EQ(table_from_json(doc, {}).changes, (std::vector<std::size_t>{1, 2, 3}));
}

// The reader accepts further type names (Int32, Boolean, Double, Currency, AnsiString, Date,
// SQLTimeStamp, Time, VarBytes) and looser value forms. It also takes a TabID other than 0 and
// RowIDs that do not start at 0.
TEST(TableCodec, ReadsTheOtherTypeNamesAndValueForms) {
  const ojson doc = ojson::parse(R"({"FDBS":{"Version":15,"Manager":{"TableList":[{
    "class":"Table","Name":"t","TabID":7,"ColumnList":[
      {"Name":"A","DataType":"Int32"},{"Name":"B","DataType":"Boolean"},
      {"Name":"C","DataType":"Double"},{"Name":"D","DataType":"Currency"},
      {"Name":"E","DataType":"AnsiString","Size":5},{"Name":"F","DataType":"Date"},
      {"Name":"G","DataType":"SQLTimeStamp"},{"Name":"H","DataType":"Time"},
      {"Name":"I","DataType":"VarBytes"}],
    "RowList":[{"RowID":9,"Original":{"A":"-17","B":true,"C":1.5,"D":"2.125","E":"abc",
      "F":"20260102","G":"20260102T030405.5","H":"T101112","I":"QUI="}},
      {"RowID":10,"RowState":"Unchanged","Original":{"A":null,"B":0,"C":"-3","D":7}}]}],
    "UpdatesJournal":{"Changes":[]}}}})");
  const Table t = table_from_json(doc, {});
  // A Boolean column is read as an Integer column, so true reads as 1 and 0 reads as 0.
  EXPECT_EQ(t.fields[1].type, db::DataType::Integer);
  // A Time column is read as a DateTime column.
  EXPECT_EQ(t.fields[7].type, db::DataType::DateTime);
  // The integer arrives as the text "-17" and the Currency value as the text "2.125". The
  // timestamp carries half a second. The time-only value "T101112" lands on 1899-12-30.
  const std::vector<db::Value> row0{std::int64_t{-17},
                                    std::int64_t{1},
                                    1.5,
                                    2.125,
                                    "abc",
                                    db::DateTime::from_parts(2026, 1, 2),
                                    db::DateTime::from_parts(2026, 1, 2, 3, 4, 5.5),
                                    db::DateTime::from_parts(1899, 12, 30, 10, 11, 12),
                                    db::Blob{"AB"}};
  EXPECT_EQ(t.rows[0].current, row0);
  // An explicit JSON null reads as null. In the Double column the text "-3" reads as -3.0, and in
  // the Currency column the integer 7 reads as 7.0.
  EXPECT_EQ(t.rows[1].current[0], db::Value());
  EXPECT_EQ(t.rows[1].current[1], db::Value(std::int64_t{0}));
  EXPECT_EQ(t.rows[1].current[2], db::Value(-3.0));
  EXPECT_EQ(t.rows[1].current[3], db::Value(7.0));
}

// Returns the frame::Error message, or "no error" when decoding succeeds; any other exception
// escapes and fails the test.
std::string decode_error(std::string_view text, const CodecLimits& limits = {}) {
  try {
    decode_table(text, limits);
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

// Encodes hand-written JSON without table_to_json, so that damaged documents reach the reader.
std::string wire(const std::string& json) {
  return base64_encode(zlib_compress(json));
}

// A one-column document with a row and a journal to damage.
std::string document(std::string_view column_type, std::string_view row,
                     std::string_view changes = "[]") {
  return std::string(
             R"({"FDBS":{"Version":15,"Manager":{"TableList":[{"Name":"tCamara","TabID":0,)") +
         R"("ColumnList":[{"Name":"ID_CAMARA","DataType":")" + std::string(column_type) +
         R"("}],"RowList":[)" + std::string(row) + R"(]}],"UpdatesJournal":{"Changes":)" +
         std::string(changes) + "}}}}";
}

// Each case checks only the start of the message; the JSON parse error, for example, continues
// with the parser's own text after "(".
TEST(TableCodec, BadInputGivesClearErrors) {
  const std::string good_row = R"({"RowID":0,"RowState":"Inserted","Current":{"ID_CAMARA":5}})";
  // The undamaged document must decode first, so each failure below comes from its one change.
  ASSERT_EQ(decode_error(wire(document("Int64", good_row))), "no error");
  // One hundred nested arrays go past the default depth limit of 64.
  const std::string too_deep = std::string(100, '[') + std::string(100, ']');
  // Half of a valid zlib stream gives the truncated-stream error.
  const std::string z = zlib_compress(document("Int64", good_row));
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"eJz!!!", "Invalid Base64 text: character that is not Base64 at position 3"},
      {base64_encode(z.substr(0, z.size() / 2)), "Invalid compressed table: truncated stream"},
      {wire("not json"), "Encoded table: not a JSON document ("},
      {wire(too_deep), "Encoded table: JSON nested deeper than 64 levels"},
      {wire("[]"), "Encoded table: document is not a JSON object"},
      {wire(document("Int99", good_row)),
       "Encoded table \"tCamara\", column \"ID_CAMARA\": unknown DataType \"Int99\""},
      {wire(document("Int64", R"({"RowID":0,"Original":{"ID_CAMARA":"cinco"}})")),
       "Encoded table \"tCamara\", column \"ID_CAMARA\", RowID 0: value \"cinco\" is not an "
       "integer"},
      {wire(document("FmtBCD", R"({"RowID":0,"Original":{"ID_CAMARA":"1,5"}})")),
       "Encoded table \"tCamara\", column \"ID_CAMARA\", RowID 0: value \"1,5\" is not a decimal "
       "number with a point"},
      {wire(document("DateTime", R"({"RowID":0,"Original":{"ID_CAMARA":"20260230T000000"}})")),
       "Encoded table \"tCamara\", column \"ID_CAMARA\", RowID 0: value \"20260230T000000\" is not "
       "a date \"yyyymmddThhnnss\""},
      {wire(document("WideString", R"({"RowID":0,"Original":{"ID_CAMARA":5}})")),
       "Encoded table \"tCamara\", column \"ID_CAMARA\", RowID 0: value 5 is not a text"},
      {wire(document("Int64", R"({"RowID":0,"Original":{"OUTRA":5}})")),
       "Encoded table \"tCamara\", RowID 0: value for unknown column \"OUTRA\""},
      {wire(document("Int64", R"({"RowID":0,"RowState":"Changed","Original":{}})")),
       "Encoded table \"tCamara\", RowID 0: unknown RowState \"Changed\""},
      {wire(document("Int64", R"({"RowID":0,"RowState":"Deleted"})")),
       "Encoded table \"tCamara\", RowID 0: missing \"Original\" values"},
      {wire(document("Int64", R"({"RowID":0,"Original":{},"Current":{}})")),
       "Encoded table \"tCamara\", RowID 0: a row in this state carries no \"Current\" values"},
      {wire(document("Int64", R"({"RowID":-1,"Original":{}})")),
       "Encoded table \"tCamara\": \"RowID\" is not an integer from 0 to 9223372036854775807"},
      {wire(document("Int64", R"({"RowID":1,"Original":{}},{"RowID":1,"Original":{}})")),
       "Encoded table \"tCamara\", RowID 1: RowID appears twice"},
      {wire(document("Int64", good_row, R"([{"TabID":0,"RowID":8}])")),
       "Encoded table \"tCamara\", RowID 8: journal entry for a row that is not in the table"},
      {wire(document("Int64", good_row, R"([{"TabID":3,"RowID":0}])")),
       "Encoded table \"tCamara\", RowID 0: journal entry for TabID 3, which is not in the "
       "document"},
      {wire(document("Int64", R"({"RowID":0,"Original":{}})", R"([{"TabID":0,"RowID":0}])")),
       "Encoded table \"tCamara\", RowID 0: journal entry for an unchanged row"},
      {wire(R"({"FDBS":{"Manager":{"TableList":[]}}})"),
       "Encoded table: document holds 0 tables instead of one"},
  };
  // Each case is compared on a prefix of the length of the expected message.
  for (const auto& c : cases) {
    const std::string got = decode_error(c.text);
    EXPECT_EQ(got.substr(0, c.message.size()), c.message);
  }
  // Only the inflated-size limit is lowered here, to 50 bytes, below the size of this document;
  // the other limits keep their defaults.
  EXPECT_EQ(decode_error(wire(document("Int64", good_row)), {.max_inflated_bytes = 50}),
            "Invalid compressed table: inflated size exceeds the limit of 50 bytes");
  // Both rows share RowID 0, yet the expected error is the row count over max_rows 1.
  EXPECT_EQ(decode_error(wire(document("Int64", good_row + "," + good_row)), {.max_rows = 1}),
            "Encoded table \"tCamara\": more than 1 rows");
}

// A text value in a decimal column must make encode_table throw. The message must start with the
// table, column and RowID; rfind from position 0 tests that prefix, and FAIL() catches the case
// where nothing is thrown.
TEST(TableCodec, ValuesThatDoNotFitTheirColumnFailTheEncoding) {
  Table t;
  t.name = "tPeso";
  t.fields = {field("PESO", db::DataType::Decimal, 10, 3)};
  t.add_row({"pesado"});
  try {
    encode_table(t);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Encoded table \"tPeso\", column \"PESO\", RowID 0: ", 0),
              0u)
        << e.what();
  }
}

// Decimals are written in fixed notation, never with an exponent, and with the fewest digits that
// read back to the same double: 1e-7 becomes 0.0000001, and 2/3 needs 16 digits.
TEST(TableCodec, DecimalsTravelAsTheShortestTextThatReadsBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},
               {-0.005, "-0.005"},
               {5.0, "5"},
               {1e-7, "0.0000001"},
               {1234567.891, "1234567.891"},
               {1e12 + 0.125, "1000000000000.125"},
               {1e20, "100000000000000000000"},
               {2.0 / 3.0, "0.6666666666666666"}};
  for (const auto& c : cases) {
    Table t;
    t.name = "t";
    t.fields = {field("PESO", db::DataType::Decimal, 30, 20)};
    t.add_row({c.value});
    const ojson doc = table_to_json(t);
    EXPECT_EQ(doc["FDBS"]["Manager"]["TableList"][0]["RowList"][0]["Original"]["PESO"], c.text);
    // The round trip must give back exactly the same double.
    EXPECT_EQ(decode_table(encode_table(t), {}).rows[0].current[0], db::Value(c.value)) << c.text;
  }
}

}  // namespace
}  // namespace frame
