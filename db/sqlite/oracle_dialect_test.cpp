// The Oracle dialect rules, each run against a real test plant database and
// checked against the rows Oracle gives for the same statement.
#include "db/sqlite/oracle_dialect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/test_database.h"

namespace {

using db::Error;
using db::Value;
using Rows = std::vector<std::vector<Value>>;

// Each key is a path and each value the text of a CREATE FUNCTION, handed to the test database in
// SetUpTestSuite so that the function-defaults and table-function cases can call them. For soma,
// p_b defaults to 10 and p_c to 'x', so soma(1) gives (1 + 10) || 'x' = '11x' and soma(1, 2) gives
// '3x'.
const std::map<std::string, std::string> kObjects = {
    {"zenda/teste_pkg.dobro.sql",
     "CREATE FUNCTION zenda.teste_pkg.dobro(p_valor IN NUMBER) RETURN NUMBER AS\n"
     "SELECT :p_valor * 2 FROM DUAL"},
    {"zenda/teste_pkg.soma.sql",
     "CREATE FUNCTION zenda.teste_pkg.soma(p_a IN NUMBER, p_b IN NUMBER DEFAULT 10,"
     " p_c IN VARCHAR2 := 'x') RETURN VARCHAR2 AS\n"
     "SELECT (:p_a + :p_b) || :p_c FROM DUAL"},
    {"zenda/teste_pkg.lotes_do_pallet.sql",
     "CREATE FUNCTION zenda.teste_pkg.lotes_do_pallet(p_pallet NUMBER) AS\n"
     "SELECT id FROM zenda_pcp.lote WHERE pallet = :p_pallet"},
};

// Every test of this fixture shares one database and one connection, built once for the whole
// suite, so the rows inserted below are seen by all of them.
class OracleDialectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database = new test_support::TestDatabase(kObjects);
    // The connection is moved out of the handle connect() returns into the static raw pointer,
    // which owns it until TearDownTestSuite.
    conn = database->connect().release();
    // The three lote rows are what the cases count on: row 1 is complete, row 2 has NULL peso and
    // pallet, and row 3 has NULL caixa and data with peso 2 on pallet 100. Only pallet 100 has a
    // pal row.
    test_support::run_sql(*conn, R"(
      CREATE TABLE zenda_pcp.lote (ID NUMBER(10) PRIMARY KEY, CAIXA VARCHAR2(20),
                                   PESO NUMBER(10,3), PALLET NUMBER(10), DATA DATE);
      CREATE TABLE zenda_pcp.pal (ID_PALLET NUMBER(10), TIPO VARCHAR2(1));
      INSERT INTO zenda_pcp.lote VALUES (1, 'A', 10.5, 100, TO_DATE('10/01/2024 08:00', 'DD/MM/YYYY HH24:MI'));
      INSERT INTO zenda_pcp.lote VALUES (2, 'B', NULL, NULL, DATE '2024-01-12');
      INSERT INTO zenda_pcp.lote VALUES (3, NULL, 2, 100, NULL);
      INSERT INTO zenda_pcp.pal VALUES (100, 'M');
      INSERT INTO zenda_pcp.pal VALUES (200, 'H');
    )");
  }
  // The connection is deleted before the database it was opened from.
  static void TearDownTestSuite() {
    delete conn;
    delete database;
  }
  static test_support::TestDatabase* database;
  static db::Connection* conn;
};
test_support::TestDatabase* OracleDialectTest::database = nullptr;
db::Connection* OracleDialectTest::conn = nullptr;

// The id is shown through SCOPED_TRACE when a check fails. The rows are the expected result in
// order, and params holds the bind values (empty unless the statement binds one).
struct Case {
  const char* id;
  const char* sql;
  Rows rows;
  db::Params params = {};
};

TEST_F(OracleDialectTest, GivesOraclesRows) {
  // A default-constructed Value is NULL; it marks the cells where Oracle returns NULL.
  const Value null;
  // The expectations follow from the rows above. ORDER BY peso sorts 2, 10.5, NULL, giving ids 3,
  // 1, 2. LISTAGG skips row 3's NULL caixa and orders by id DESC, giving 'B, A'. l.peso / l.pallet
  // * 100 on row 3 is 2 / 100 * 100 = 2.0.
  const std::vector<Case> cases = {
      {"schema-names",
       "SELECT ZENDA_PCP.LOTE.ID FROM Zenda_Pcp.Lote WHERE zenda_pcp.lote.id = 1",
       {{1}}},
      {"alias-columns", "select l.caixa from zenda_pcp.lote l where l.id = 2", {{"B"}}},
      {"for-update-reads-the-rows",
       "select l.caixa from zenda_pcp.lote l where l.id = 2 for update nowait",
       {{"B"}}},
      {"empty-literal-is-null", "SELECT COUNT(*) FROM zenda_pcp.lote WHERE caixa = ''", {{0}}},
      {"empty-literal-nvl", "SELECT NVL('', 'vazio') FROM DUAL", {{"vazio"}}},
      {"concat-null-as-empty",
       "SELECT 'Cx ' || caixa || '-' || id FROM zenda_pcp.lote ORDER BY id",
       {{"Cx A-1"}, {"Cx B-2"}, {"Cx -3"}}},
      {"division-is-exact", "SELECT 7 / 2, 2 * 7 / 4, 12 / 4 / 2 FROM DUAL", {{3.5, 3.5, 1.5}}},
      {"division-divisor-forms",
       "SELECT 9 / -2, 9 / (1 + 2) * 2, l.peso / l.pallet * 100, 8 / ABS(-4) FROM zenda_pcp.lote l "
       "WHERE l.id = 3",
       {{-4.5, 6.0, 2.0, 2.0}}},
      {"division-by-null", "SELECT 1 / peso FROM zenda_pcp.lote WHERE id = 2", {{null}}},
      {"division-by-zero-not-reached",
       "SELECT CASE WHEN peso = 2 THEN NULL ELSE 1 / (peso - 2) END FROM zenda_pcp.lote WHERE "
       "id = 3",
       {{null}}},
      {"concat-only-nulls", "SELECT NULL || '' X FROM DUAL", {{null}}},
      {"concat-precedence-add", "SELECT 1 + 2 || 3 FROM DUAL", {{"33"}}},
      {"concat-precedence-mul", "SELECT 'a' || 2 * 3 FROM DUAL", {{"a6"}}},
      {"concat-minus", "SELECT 10 - 2 || 'x' || -1 FROM DUAL", {{"8x-1"}}},
      {"concat-case-and-call",
       "SELECT CASE WHEN 1 = 1 THEN 'a' END || NVL(NULL, 'b') FROM DUAL",
       {{"ab"}}},
      {"nulls-last-asc", "SELECT id FROM zenda_pcp.lote ORDER BY peso", {{3}, {1}, {2}}},
      {"nulls-first-desc", "SELECT id FROM zenda_pcp.lote ORDER BY peso DESC, id", {{2}, {1}, {3}}},
      {"nulls-explicit",
       "SELECT id FROM zenda_pcp.lote ORDER BY peso NULLS FIRST",
       {{2}, {3}, {1}}},
      {"date-minus-date", "SELECT TRUNC(SYSDATE) - TRUNC(SYSDATE - 3) FROM DUAL", {{3.0}}},
      {"date-plus-days", "SELECT data + 1 - data FROM zenda_pcp.lote WHERE id = 1", {{1.0}}},
      {"date-literal",
       "SELECT COUNT(*) FROM zenda_pcp.lote WHERE data >= DATE '2024-01-11'",
       {{1}}},
      {"listagg",
       "SELECT LISTAGG(caixa, ', ') WITHIN GROUP (ORDER BY id DESC) FROM zenda_pcp.lote",
       {{"B, A"}}},
      {"listagg-grouped",
       "SELECT pallet, LISTAGG(id, ';') WITHIN GROUP (ORDER BY id) l FROM zenda_pcp.lote "
       "GROUP BY pallet ORDER BY pallet",
       {{100, "1;3"}, {null, "2"}}},
      {"connect-by-dual", "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3", {{1}, {2}, {3}}},
      {"connect-by-param",
       "SELECT LEVEL n FROM dual CONNECT BY LEVEL <= :n",
       {{1}, {2}},
       {{"n", 2}}},
      {"connect-by-root-only", "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 0", {{1}}},
      {"connect-by-split",
       "SELECT DISTINCT REGEXP_SUBSTR(t.v, '[^;]+', 1, LEVEL) item FROM (SELECT 'A;B;C' v FROM "
       "DUAL) t "
       "CONNECT BY REGEXP_SUBSTR(t.v, '[^;]+', 1, LEVEL) IS NOT NULL ORDER BY 1",
       {{"A"}, {"B"}, {"C"}}},
      {"outer-join",
       "SELECT l.id, p.tipo FROM zenda_pcp.lote l, zenda_pcp.pal p WHERE l.pallet = p.id_pallet(+) "
       "ORDER BY l.id",
       {{1, "M"}, {2, null}, {3, "M"}}},
      {"outer-join-filter",
       "SELECT l.id, p.tipo FROM zenda_pcp.lote l, zenda_pcp.pal p "
       "WHERE l.pallet = p.id_pallet (+) AND p.tipo (+) = 'H' AND l.id < 3 ORDER BY l.id",
       {{1, null}, {2, null}}},
      {"rownum-first", "SELECT id FROM zenda_pcp.lote WHERE ROWNUM = 1", {{1}}},
      {"rownum-and", "SELECT id FROM zenda_pcp.lote WHERE peso IS NOT NULL AND rownum <= 1", {{1}}},
      {"rownum-less",
       "SELECT COUNT(*) FROM (SELECT id FROM zenda_pcp.lote WHERE ROWNUM < 3)",
       {{2}}},
      {"minus", "SELECT id FROM zenda_pcp.lote MINUS SELECT 1 FROM DUAL ORDER BY 1", {{2}, {3}}},
      {"user", "SELECT USER FROM DUAL", {{"TARVOS"}}},
      {"function-stand-in",
       "SELECT zenda.teste_pkg.dobro(id + 1) FROM zenda_pcp.lote WHERE id = 2",
       {{6}}},
      {"function-defaults",
       "SELECT zenda.teste_pkg.soma(1), zenda.teste_pkg.soma(1, 2),"
       " zenda.teste_pkg.soma(1, 2, 'y') FROM DUAL",
       {{"11x", "3x", "3y"}}},
      {"table-function",
       "SELECT t.id FROM TABLE(ZENDA.TESTE_PKG.LOTES_DO_PALLET(:p)) t ORDER BY 1",
       {{1}, {3}},
       {{"p", 100}}},
      {"window-over",
       "SELECT id, COUNT(1) OVER () total FROM zenda_pcp.lote ORDER BY id",
       {{1, 3}, {2, 3}, {3, 3}}},
      {"trim-from", "SELECT TRIM(LEADING '0' FROM '00120') FROM DUAL", {{"120"}}},
      {"literals-untouched",
       "SELECT 'it''s -- zenda_pcp.lote || sysdate' /* c */ FROM DUAL -- tail",
       {{"it's -- zenda_pcp.lote || sysdate"}}},
  };
  // Each case runs on its own. A thrown exception is recorded and the loop goes on, but a failed
  // ASSERT_EQ returns from the whole test, so the cases after it are not run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    try {
      const db::ResultSet rs = conn->query(c.sql, c.params);
      ASSERT_EQ(rs.rows.size(), c.rows.size());
      for (std::size_t r = 0; r < rs.rows.size(); ++r) {
        ASSERT_EQ(rs.rows[r].size(), c.rows[r].size());
        for (std::size_t k = 0; k < rs.rows[r].size(); ++k) {
          const Value& got = rs.rows[r][k];
          const Value& want = c.rows[r][k];
          // An expected decimal is compared within 1e-9 of any numeric result, integer or real.
          // Every other expectation must match exactly, and the message shows the result as text.
          if (want.is_decimal() && got.is_number()) {
            EXPECT_NEAR(got.as_double(), want.decimal(), 1e-9) << "row " << r;
          } else {
            EXPECT_EQ(got, want) << "row " << r << " col " << k << ": "
                                 << (got.is_null() ? "NULL" : got.as_text());
          }
        }
      }
    } catch (const std::exception& e) {
      // ADD_FAILURE records the message without leaving the loop.
      ADD_FAILURE() << e.what();
    }
  }
}

// Each statement reaches zero by a different route: a literal; pallet - 100 on row 1 (100 - 100);
// peso - 2 on row 3 (2 - 2) inside ROUND; and the text '0', which is converted before the check.
TEST_F(OracleDialectTest, DivisionByZeroFailsAsOracleDoes) {
  const char* statements[] = {
      "SELECT 1 / 0 FROM DUAL",
      "SELECT peso / (pallet - 100) FROM zenda_pcp.lote WHERE id = 1",
      "SELECT ROUND((10 - peso) / (peso - 2) * 100, 2) FROM zenda_pcp.lote WHERE id = 3",
      "SELECT 5 / '0' FROM DUAL",
  };
  for (const char* sql : statements) {
    try {
      conn->query(sql);
      ADD_FAILURE() << "divided by zero: " << sql;
    } catch (const Error& e) {
      // rfind with position 0 only matches at the start, so this checks that the message begins
      // with the ORA-01476 text.
      EXPECT_EQ(std::string(e.what()).rfind("ORA-01476: divisor is equal to zero", 0), 0u)
          << sql << ": " << e.what();
    }
  }
}

// SYSDATE comes back as a Julian day number. It must be within 5 seconds (5/86400 of a day) of the
// local clock. Converted to seconds (× 86400), it must be within a millisecond of a whole number.
TEST_F(OracleDialectTest, SysdateIsTheLocalClockInWholeSeconds) {
  const db::ResultSet rs = conn->query("SELECT SYSDATE FROM DUAL");
  const double jd = rs.rows[0][0].as_double();
  EXPECT_NEAR(jd, db::DateTime::now().julian_day, 5.0 / 86400);
  EXPECT_NEAR(jd * 86400, std::round(jd * 86400), 1e-3);
}

// Each statement must throw an Error of kind Unsupported rather than run. The refused forms are
// MERGE, SKIP LOCKED, CONNECT BY PRIOR, an anonymous block with DECLARE, LISTAGG without WITHIN
// GROUP, and ROWNUM or (+) under an OR. The first test shows that the same features in other forms
// are accepted.
TEST_F(OracleDialectTest, RefusesWhatItCannotRunFaithfully) {
  const char* statements[] = {
      "MERGE INTO zenda_pcp.pal p USING dual ON (1 = 1) WHEN MATCHED THEN UPDATE SET tipo = 'X'",
      "SELECT id FROM zenda_pcp.lote FOR UPDATE SKIP LOCKED",
      "SELECT id FROM zenda_pcp.lote CONNECT BY PRIOR id = pallet",
      "DECLARE x NUMBER; BEGIN NULL; END;",
      "SELECT LISTAGG(caixa, ',') FROM zenda_pcp.lote",
      "SELECT id FROM zenda_pcp.lote WHERE ROWNUM <= 2 OR id = 3",
      "SELECT l.id FROM zenda_pcp.lote l, zenda_pcp.pal p WHERE l.pallet = p.id_pallet(+) OR l.id "
      "= 1",
  };
  for (const char* sql : statements) {
    try {
      conn->query(sql);
      ADD_FAILURE() << "accepted: " << sql;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::Unsupported) << sql << ": " << e.what();
    }
  }
}

// This test calls translate directly, with no connection, on a catalog holding the plant schemas.
TEST(OracleDialectTranslation, RewritesNamesSequencesAndBlocks) {
  db::sqlite::Catalog catalog;
  catalog.schemas = db::sqlite::Catalog::plant_schemas();
  auto t = db::sqlite::translate(
      "select zenda_pcp.sq_pallet.nextval, p.id from ZENDA_PCP.PALLET p where p.x = :Id", catalog,
      "U");
  // Names and keywords are upper-cased, and so is the bind name (:Id becomes :ID). A sequence's
  // NEXTVAL becomes an ORACLE_NEXTVAL call with the sequence name in lower case and a step of 1. A
  // schema-qualified table becomes one quoted lower-case identifier.
  EXPECT_EQ(
      t.sql,
      "SELECT ORACLE_NEXTVAL('zenda_pcp.sq_pallet', 1), P.ID FROM \"zenda_pcp.pallet\" P WHERE "
      "P.X = :ID");
  // The blanks around the block do not matter. The block becomes two steps: a routine call whose
  // arguments are evaluated by a SELECT from DUAL, keeping the doubled quote, and then a COMMIT.
  t = db::sqlite::translate(" BEGIN    zenda_ven.pkg_x.proc(:a, 'b''c');  COMMIT; END; ", catalog,
                            "U");
  ASSERT_EQ(t.kind, db::sqlite::Translation::Kind::Block);
  ASSERT_EQ(t.steps.size(), 2u);
  EXPECT_EQ(t.steps[0].routine, "zenda_ven.pkg_x.proc");
  EXPECT_EQ(t.steps[0].args_sql, "SELECT :a, 'b''c' FROM DUAL");
  EXPECT_EQ(t.steps[1].kind, db::sqlite::BlockStep::Kind::Commit);
}

}  // namespace
