// Result and delta lists: member order, the container shapes, lazy
// production of tables and case-insensitive lookup.
#include "frame/table_list_codec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame/error.h"
#include "frame/service.h"

namespace frame {
namespace {

using ojson = nlohmann::ordered_json;

// Builds a table with one Integer column "ID" and one row holding `value`. Its own name differs
// from the list entry name, so the two can be told apart.
Table one_column(std::string name, std::int64_t value) {
  Table t;
  t.name = std::move(name);
  Field f;
  f.name = "ID";
  f.type = db::DataType::Integer;
  t.fields = {f};
  t.add_row({value});
  return t;
}

TableList two_tables() {
  // Names out of alphabetical order: the list order must survive.
  return {{"tCamara", one_column("qCamara", 1)}, {"tAbate", one_column("qAbate", 2)}};
}

TEST(TableListCodec, ResultListContainerKeepsListOrder) {
  // The id passed in goes straight into the container's "id" member.
  const ojson json = result_list_to_json(two_tables(), 3);
  EXPECT_EQ(json["type"], "Data.FireDACJSONReflect.TFDJSONDataSets");
  EXPECT_EQ(json["id"], 3);
  const ojson& list = json["fields"]["FDataSets"];
  ASSERT_EQ(list.size(), 2u);
  // tCamara stays first although it sorts after tAbate, because ordered_json keeps insertion
  // order.
  EXPECT_EQ(list.begin().key(), "tCamara");
  EXPECT_TRUE(list["tCamara"].is_string());
  // Through text and back, as a terminal sees it.
  const TableList back = table_list_from_json(ojson::parse(json.dump()), {});
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "tCamara");
  EXPECT_EQ(back[1].name, "tAbate");
  // The second table's single value survives encoding, text and decoding.
  EXPECT_EQ(back[1].table.rows[0].current[0], db::Value(std::int64_t{2}));
}

// The text of a method's result list is the tree's dump: names escaped,
// tables of many Base64 lines, a name given twice in its first place.
TEST(TableListCodec, ResultListTextIsTheTreesDump) {
  Table wide = one_column("qCaixa", 0);
  // Four hundred rows make the encoded text span many Base64 lines, so the CR LF escaping between
  // lines is exercised.
  for (int i = 1; i < 400; ++i) wide.add_row({db::Value(std::int64_t{i * 7919})});
  // The duplicated name must keep index 0 and take the last table (value 5), which is what
  // assigning to an existing ordered_json key does.
  const TableList tables{{"tCâmara \"A\"", wide},
                         {"tAbate", one_column("qAbate", 2)},
                         {"tCâmara \"A\"", one_column("qCamara", 5)}};
  ResultList list;
  for (const NamedTable& entry : tables) list.add(entry.name, entry.table);
  EXPECT_EQ(result_list_text(list, 1), result_list_to_json(tables, 1).dump());
  // An empty list still yields the full container with an empty FDataSets object.
  EXPECT_EQ(result_list_text(ResultList(), 1), result_list_to_json(TableList(), 1).dump());
}

TEST(TableListCodec, ReadsContainerAndBareShapesSkippingNonStrings) {
  const ojson delta = delta_list_to_json(two_tables(), 1);
  EXPECT_EQ(delta["type"], "Data.FireDACJSONReflect.TFDJSONDeltas");
  ojson bare = delta["fields"]["FDeltaList"];
  // Members that are not strings are skipped, so both shapes still give exactly the two tables.
  bare["outro"] = 5;  // not a table: skipped
  bare["nulo"] = nullptr;
  for (const ojson& shape : {delta, bare}) {
    const TableList list = table_list_from_json(shape, {});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "tCamara");
  }
  // An empty object gives an empty list. An array is refused because the list must be a JSON
  // object.
  EXPECT_TRUE(table_list_from_json(ojson::object(), {}).empty());
  EXPECT_THROW(table_list_from_json(ojson::array(), {}), Error);
}

TEST(TableListCodec, FindTableIgnoresLetterCase) {
  const TableList list = two_tables();
  // Lookup returns a pointer into the list, so it is compared by address.
  EXPECT_EQ(find_table(list, "TCAMARA"), &list[0].table);
  EXPECT_EQ(find_table(list, "tabate"), &list[1].table);
  // A name that only starts with a stored name does not match.
  EXPECT_EQ(find_table(list, "tCamara2"), nullptr);
}

TEST(TableListCodec, BadEntryIsNamedInTheError) {
  ojson bare = ojson::object();
  // Text that is not Base64 fails in decode_table. decode_entry prefixes the message with the
  // entry's name.
  bare["tCamara"] = "%%%";
  try {
    table_list_from_json(bare, {});
    FAIL();
  } catch (const Error& e) {
    // rfind at position 0 tests that the message starts with this prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Table list entry \"tCamara\": Invalid Base64", 0), 0u);
  }
}

TEST(TableListCodec, ProducesLazyTablesInOrderWhenReached) {
  std::vector<std::string> opened;
  ResultList result;
  // Each producer records when it is called, which shows the order and laziness of production.
  result.add("tB", [&] {
    opened.push_back("tB");
    return one_column("qB", 1);
  });
  result.add("tA", [&] {
    opened.push_back("tA");
    // The failure stops the encoding at tA, and the error reaches the caller unchanged.
    throw Error("ORA-00942: table or view does not exist", ErrorKind::Database);
    return Table();
  });
  result.add("tC", [&] {
    opened.push_back("tC");
    return one_column("qC", 3);
  });
  EXPECT_THROW(result_list_text(result, 1), Error);
  EXPECT_EQ(opened, (std::vector<std::string>{"tB", "tA"}));  // tC never opened

  // The PendingTable overload produces each table as it encodes it, in list order.
  const std::vector<PendingTable> pending{{"tZ", [] { return one_column("qZ", 9); }},
                                          {"tY", [] { return one_column("qY", 8); }}};
  const TableList back = table_list_from_json(result_list_to_json(pending, 2), {});
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "tZ");
  EXPECT_EQ(back[1].table.rows[0].current[0], db::Value(std::int64_t{8}));
}

}  // namespace
}  // namespace frame
