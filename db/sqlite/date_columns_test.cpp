// Date typing of query results: each expression form that yields a date, and
// the forms that yield numbers or text from dates.
#include "db/sqlite/date_columns.h"

#include <gtest/gtest.h>

namespace {

using db::sqlite::TableColumnKinds;

// Lookup passed to date_result_columns. Keys are lower-case table names and columns are upper
// case, with true marking a DATE column. Any name not listed here, a misspelt one included, gets
// nullptr.
const TableColumnKinds* plant_table(const std::string& table) {
  static const std::map<std::string, TableColumnKinds> tables = {
      {"zenda_pcp.lote_entrada",
       {{"ID_LOTE_ENTRADA", false},
        {"ID_PALLET", false},
        {"DATA_VALIDADE", true},
        {"DATA_PRODUCAO", true},
        {"DATA_IMPRESSA", true},
        {"OBSERVACAO", false}}},
      {"zenda_pcp.pallet", {{"ID_PALLET", false}, {"DATA_ABERTURA", true}}},
      {"dual", {{"DUMMY", false}}},
  };
  auto it = tables.find(table);
  return it == tables.end() ? nullptr : &it->second;
}

// One statement, and the exact set of upper-case result column names it must report as dates.
struct Case {
  const char* sql;
  std::set<std::string> dates;
};

// Each query yields a date only through an expression, and date plus or minus a number still
// counts as a date. The UNION case takes its column name X from the first branch, whose NULL has
// no type, and its date from the second branch. The sub-query cases reach the outer column through
// an inline view, a WITH and a window call.
TEST(DateResultColumns, ExpressionsThatYieldDates) {
  const Case cases[] = {
      {"SELECT MAX(l.data_validade) M, MIN(l.data_producao) N FROM zenda_pcp.lote_entrada l",
       {"M", "N"}},
      {"SELECT NVL(l.data_impressa, l.data_producao) DATA_IMPRESSA FROM zenda_pcp.lote_entrada l",
       {"DATA_IMPRESSA"}},
      {"SELECT COALESCE(NULL, data_validade) X FROM zenda_pcp.lote_entrada", {"X"}},
      {"SELECT TO_DATE(l.observacao, 'DD/MM/YYYY') D FROM zenda_pcp.lote_entrada l", {"D"}},
      {"SELECT (SELECT MAX(l.data_validade) FROM zenda_pcp.lote_entrada l"
       " WHERE l.id_pallet = p.id_pallet) MAIOR FROM zenda_pcp.pallet p",
       {"MAIOR"}},
      {"SELECT CASE WHEN 1 = 1 THEN l.data_producao ELSE NULL END C,"
       " DECODE(l.id_pallet, 0, NULL, l.data_validade) D FROM zenda_pcp.lote_entrada l",
       {"C", "D"}},
      {"SELECT l.data_producao + 3 A, l.data_producao - 1 / 24 B, SYSDATE S, TRUNC(SYSDATE) T,"
       " ADD_MONTHS(SYSDATE, 1) AM, DATE '2026-01-01' LIT FROM zenda_pcp.lote_entrada l",
       {"A", "B", "S", "T", "AM", "LIT"}},
      {"SELECT tmp.* FROM (SELECT p.id_pallet, (SELECT MIN(l.data_validade) FROM"
       " zenda_pcp.lote_entrada l WHERE l.id_pallet = p.id_pallet) MENOR_DATA_VALIDADE"
       " FROM zenda_pcp.pallet p) tmp",
       {"MENOR_DATA_VALIDADE"}},
      {"WITH u AS (SELECT MAX(data_producao) ULTIMA FROM zenda_pcp.lote_entrada)"
       " SELECT u.ultima FROM u",
       {"ULTIMA"}},
      {"SELECT NULL X FROM dual UNION ALL SELECT MAX(data_validade) FROM zenda_pcp.lote_entrada",
       {"X"}},
      {"SELECT MAX(p.data_abertura) OVER (PARTITION BY p.id_pallet) W FROM zenda_pcp.pallet p"
       " JOIN zenda_pcp.lote_entrada l ON l.id_pallet = p.id_pallet",
       {"W"}},
  };
  // EXPECT_EQ compares whole sets, so a column wrongly reported as a date fails as surely as a
  // missing one. The streamed SQL names the failing query.
  for (const Case& c : cases)
    EXPECT_EQ(db::sqlite::date_result_columns(c.sql, plant_table), c.dates) << c.sql;
}

// Every statement here must report no date column. Date minus date gives days; TO_CHAR and || give
// text; COUNT, TRUNC of a number and MAX of a number give numbers; an UPDATE is no query; and a
// sub-query counting rows gives a number.
TEST(DateResultColumns, NumbersAndTextMadeFromDates) {
  const char* cases[] = {
      "SELECT SYSDATE - l.data_producao DIAS, TO_CHAR(l.data_producao, 'DD/MM/YYYY') T,"
      " COUNT(l.data_validade) C, l.id_pallet, l.observacao || SYSDATE J"
      " FROM zenda_pcp.lote_entrada l",
      "SELECT TRUNC(l.id_pallet / 2) H, MAX(l.id_lote_entrada) M FROM zenda_pcp.lote_entrada l",
      "UPDATE zenda_pcp.pallet SET data_abertura = SYSDATE",
      "SELECT (SELECT COUNT(*) FROM zenda_pcp.lote_entrada x) Q FROM dual",
  };
  for (const char* sql : cases)
    EXPECT_EQ(db::sqlite::date_result_columns(sql, plant_table), std::set<std::string>{}) << sql;
}

}  // namespace
