// The statement check: what it finds wrong in a definition, on the test plant
// database; and the update table a statement writes to.
#include "frame/query_check.h"

#include <gtest/gtest.h>

#include "frame/query.h"
#include "tests/support/test_database.h"

namespace {

using db::DataType;

// Each case pins one scanning rule of target_table: a subquery in the select list, FROM inside a
// literal or quoted name, inside a line or block comment, a derived table, and words that only
// contain "from".
TEST(QueryDefTargetTable, OnlyTheStatementsOwnFromNamesIt) {
  const struct {
    const char* sql;
    const char* table;
  } cases[] = {
      {"select * from zenda_pec.raca", "zenda_pec.raca"},
      {"SELECT r.ID_RACA,\n (SELECT MAX(x) FROM zenda_pec.idade) M\n  FROM zenda_pec.raca r",
       "zenda_pec.raca"},
      {"select 'from x' a, \"FROM\" b from zenda_pec.raca", "zenda_pec.raca"},
      {"select a -- from zenda_pec.idade\n from zenda_pec.raca", "zenda_pec.raca"},
      {"select a /* from zenda_pec.idade */ from zenda_pec.raca", "zenda_pec.raca"},
      {"select x.a from (select a from zenda_pec.raca) x", ""},  // a derived table: none
      {"select 1 informed, fromage from dual", "dual"},
  };
  // Only sql is set, so update_table is empty and the scan decides.
  for (const auto& c : cases)
    EXPECT_EQ(frame::QueryDef{.sql = c.sql}.target_table(), c.table) << c.sql;
  // A declared update table is returned as it is, even though the statement names another.
  EXPECT_EQ((frame::QueryDef{.sql = "select * from a", .update_table = "b"}.target_table()), "b");
}

// A key field here is also flagged as where and update field, so the check requires it as a column
// of the update table and as part of its primary key.
frame::FieldDef key(const char* name) {
  return {
      .name = name, .type = DataType::Integer, .in_key = true, .in_where = true, .in_update = true};
}
// Written fields are update-only, so the check requires their column in the update table and from
// no other table.
frame::FieldDef written(const char* name, DataType type = DataType::Text) {
  return {.name = name, .type = type, .in_update = true};
}

// Each case expects no problem, or exactly one whose text contains the given part; for a missing
// update table either the lookup's error or the empty-column message carries the table name.
TEST(QueryCheck, FindsWhatTheDatabaseContradicts) {
  test_support::TestDatabase database;
  auto c = database.connect();
  const struct {
    const char* label;
    frame::QueryDef def;
    const char* problem;  // part of the one problem expected; nullptr: none
  } cases[] = {
      {"sound read",
       {.name = "q", .sql = "select ID_RACA, DESCRICAO from zenda_pec.raca"},
       nullptr},
      {"sound write",
       {.name = "q",
        .sql = "select ID_RACA, DESCRICAO from zenda_pec.raca",
        .fields = {key("ID_RACA"), written("DESCRICAO")}},
       nullptr},
      {"does not prepare", {.name = "q", .sql = "select NADA from zenda_pec.raca"}, "NADA"},
      {"declared field the statement lacks",
       {.name = "q",
        .sql = "select ID_RACA from zenda_pec.raca",
        .fields = {{.name = "DESCRICAO"}}},
       "field DESCRICAO is not a column of the statement"},
      {"key that is not the primary key",
       {.name = "q",
        .sql = "select ID_RACA, DESCRICAO from zenda_pec.raca",
        .fields = {{.name = "ID_RACA", .type = DataType::Integer, .in_update = true},
                   key("DESCRICAO")}},
       "key fields differ from the primary key"},
      {"written column the update table lacks",
       {.name = "q",
        .sql = "select ID_RACA, DESCRICAO NOME from zenda_pec.raca",
        .fields = {key("ID_RACA"), written("NOME")}},
       "field NOME is written or located by column NOME"},
      {"update table that does not exist",
       {.name = "q",
        .sql = "select ID_RACA from zenda_pec.raca",
        .fields = {key("ID_RACA")},
        .update_table = "zenda_pec.nao_existe"},
       "zenda_pec.nao_existe"},
  };
  for (const auto& k : cases) {
    const auto problems = frame::check_query(*c, k.def);
    if (!k.problem) {
      // The first problem is printed so that an unexpected finding shows its text.
      EXPECT_TRUE(problems.empty()) << k.label << ": " << (problems.empty() ? "" : problems[0]);
      continue;
    }
    // Exactly one problem is asserted, so a case that also trips a second check fails here.
    ASSERT_EQ(problems.size(), 1u) << k.label;
    EXPECT_NE(problems[0].find(k.problem), std::string::npos) << k.label << ": " << problems[0];
  }
}

}  // namespace
