// Tables compressed with their kept column lists inflate to the document the
// writer gives, whatever the cache holds: the same shape read again, a
// shape of the same name with other columns, and rows only the tree writes.
#include "frame/table_compression.h"

#include <gtest/gtest.h>

#include "frame/error.h"
#include "frame/table_codec.h"
#include "frame/zlib_stream.h"

namespace frame {
namespace {

Table boxes(int rows, db::DataType weight_type) {
  Table t;
  t.name = "tCaixa";
  t.source_name = "qCaixa";
  t.fields = {Field{.name = "ID_LOTE_ENTRADA", .type = db::DataType::Integer},
              Field{.name = "PESO", .type = weight_type, .size = 12, .scale = 3},
              Field{.name = "PRODUTO", .type = db::DataType::Text, .size = 60}};
  for (int i = 0; i < rows; ++i)
    t.add_row(
        {std::int64_t{1000 + i}, std::to_string(18 + i % 5), "Contrafilé " + std::to_string(i)});
  return t;
}

std::string inflated(const Table& t) {
  std::string document, compressed;
  compress_table(t, document, compressed);
  return zlib_inflate(compressed, 1 << 26);
}

TEST(TableCompression, InflatesToTheDocumentForEveryShapeAndRowCount) {
  for (int round = 0; round < 2; ++round)  // the second round finds the heads kept
    for (const Table& t : {boxes(1, db::DataType::Decimal), boxes(0, db::DataType::Decimal),
                           boxes(40000, db::DataType::Decimal), boxes(3, db::DataType::Text)})
      EXPECT_EQ(inflated(t), table_document_text(t)) << t.rows.size();
  Table other = boxes(2, db::DataType::Decimal);
  other.fields[2].in_key = true;  // the same name and columns but one flag
  EXPECT_EQ(inflated(other), table_document_text(other));
  Table renamed = boxes(2, db::DataType::Decimal);
  renamed.name = "tCaixa2";
  EXPECT_EQ(inflated(renamed), table_document_text(renamed));
  Table wide = boxes(0, db::DataType::Decimal);  // a column list too long to keep
  for (int c = 0; c < 400; ++c)
    wide.fields.push_back(
        Field{.name = "COLUNA_" + std::to_string(c), .type = db::DataType::Text, .size = 40});
  std::vector<db::Value> values(wide.fields.size(), db::Value("x"));
  values[0] = db::Value(std::int64_t{7});
  values[1] = db::Value(18.5);
  wide.add_row(std::move(values));
  EXPECT_EQ(inflated(wide), table_document_text(wide));
}

TEST(TableCompression, RowsOnlyTheTreeWritesAndItsErrors) {
  Table t = boxes(2, db::DataType::Decimal);
  t.rows[1].current[2] = db::Value(std::string("Picanha \xff"));  // not UTF-8
  EXPECT_EQ(inflated(t), table_document_text(t));
  t.rows[1].current[0] = db::Value("um");  // not an integer
  std::string document, compressed;
  EXPECT_THROW(compress_table(t, document, compressed), Error);
}

}  // namespace
}  // namespace frame
