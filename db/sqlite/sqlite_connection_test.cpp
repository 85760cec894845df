// Connection behaviour of the test plant database: log-on, parameters,
// typed values, transactions, sequences, blocks and roles.
#include "db/sqlite/sqlite_connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "db/build_database.h"
#include "tests/support/test_database.h"

namespace {

using db::DataType;
using db::Error;
using db::Value;
using test_support::TestDatabase;

// Objects of the connection tests, added to the plant schema.
const std::map<std::string, std::string> kTestObjects = {
    {"zenda/sq_teste.sql", "CREATE SEQUENCE zenda.sq_teste START WITH 100 INCREMENT BY 1 NOCACHE;"},
    {"zenda/sq_bloco.sql", "CREATE SEQUENCE zenda.sq_bloco START WITH 10 INCREMENT BY 2 CACHE 5;"},
    {"zenda_pcp/teste_sigla.sql",
     "CREATE TABLE zenda_pcp.teste_sigla (ID NUMBER(10) PRIMARY KEY, SIGLA VARCHAR2(1), "
     "NOME VARCHAR2(60));"},
    {"zenda/teste_pkg.encerra_pallet.sql",
     "CREATE PROCEDURE zenda.teste_pkg.encerra_pallet(p_id IN NUMBER, p_situacao IN VARCHAR2) AS\n"
     "UPDATE zenda_pcp.teste_pallet SET situacao = :p_situacao WHERE id_pallet = :p_id;\n"
     "UPDATE zenda_pcp.teste_pallet SET peso = NVL(peso, 0) WHERE id_pallet = :p_id;\n"},
};

class SqliteConnectionTest : public ::testing::Test {
 protected:
  SqliteConnectionTest() : database(kTestObjects) {}
  void SetUp() override {
    conn = database.connect();
    test_support::run_sql(*conn, R"(
      CREATE TABLE zenda_pcp.teste_pallet (
        ID_PALLET NUMBER(38) NOT NULL PRIMARY KEY,
        SEQUENCIAL_PRODUTO NUMBER(10),
        PESO NUMBER(12,3),
        SITUACAO VARCHAR2(1),
        DATA_ABERTURA DATE,
        FOTO BLOB);
      CREATE TABLE zenda_ven.teste_produto (
        SEQUENCIAL_PRODUTO NUMBER(10) PRIMARY KEY,
        CODIGO_PRODUTO VARCHAR2(10),
        DESCRICAO VARCHAR2(60));
      INSERT INTO zenda_ven.teste_produto VALUES (1, '100', 'Picanha');
      INSERT INTO zenda_ven.teste_produto VALUES (2, '200', NULL);
      INSERT INTO zenda_pcp.teste_pallet (ID_PALLET, SEQUENCIAL_PRODUTO, PESO, SITUACAO, DATA_ABERTURA)
        VALUES (10, 1, 500, 'I', DATE '2024-03-05');
      INSERT INTO zenda_pcp.teste_pallet (ID_PALLET, SEQUENCIAL_PRODUTO, PESO, SITUACAO)
        VALUES (11, 2, 12.345, 'E');
    )");
  }
  std::int64_t count_pallets() {
    return conn->query("SELECT COUNT(*) N FROM zenda_pcp.teste_pallet").rows[0][0].as_integer();
  }

  TestDatabase database;
  std::unique_ptr<db::Connection> conn;
};

TEST(SqliteConnectOpen, FailsClearlyOnBadAliasFileOrCredentials) {
  TestDatabase database;
  // Unknown alias: the message names it.
  try {
    db::connect({"PROD_VELLORA", "TARVOS", "x"}, database.directory());
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Connect);
    EXPECT_NE(std::string(e.what()).find("PROD_VELLORA"), std::string::npos);
  }
  // Missing file: an error, and no empty database left behind.
  db::Directory dir;
  dir.base_dir = std::filesystem::path(database.path()).parent_path().string();
  dir.aliases["GONE"] = "missing.db";
  dir.aliases["TEXT"] = "not-a-db.txt";
  EXPECT_THROW(db::connect({"GONE", "TARVOS", "x"}, dir), Error);
  EXPECT_FALSE(std::filesystem::exists(dir.base_dir + "/missing.db"));
  std::ofstream(dir.base_dir + "/not-a-db.txt") << "this is not a database, just some text....";
  try {
    db::connect({"TEXT", "TARVOS", "x"}, dir);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Connect);
    EXPECT_NE(std::string(e.what()).find("not a test plant database"), std::string::npos)
        << e.what();
  }
  // Wrong password, unknown user.
  for (auto [user, password] : {std::pair{"TARVOS", "wrong"}, std::pair{"NOBODY", "tarvos-teste"},
                                std::pair{"TARVOS", ""}}) {
    try {
      db::connect(database.params(user, password), database.directory());
      FAIL() << user;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "ORA-01017: invalid username/password; logon denied");
    }
  }
  // The user name in any case; the database spells it in upper case.
  auto conn = db::connect(database.params("operador", "operador-teste"), database.directory());
  EXPECT_EQ(conn->user_name(), "OPERADOR");
  EXPECT_EQ(conn->query("SELECT USER U FROM DUAL").rows[0][0], Value("OPERADOR"));
}

TEST(SqliteConnectOpen, StoresOnlyPasswordHashes) {
  TestDatabase database;
  std::ifstream in(database.path(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("tarvos-teste"), std::string::npos);
  EXPECT_EQ(bytes.find("QWZ407395260T5MRP8803BK957046"), std::string::npos);
}

TEST(SqliteConnectOpen, SetRoleChecksThePassword) {
  TestDatabase database;
  auto conn = db::connect(database.params(), database.directory());
  EXPECT_NO_THROW(conn->execute("SET ROLE ZENDA_USER IDENTIFIED BY QWZ407395260T5MRP8803BK957046"));
  try {
    conn->execute("SET ROLE ZENDA_USER IDENTIFIED BY QWZ407395260T5MRP8803BK957047");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "ORA-01979: missing or invalid password for role 'ZENDA_USER'");
  }
  try {
    conn->execute("set role outro_papel identified by x");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "ORA-01924: role 'OUTRO_PAPEL' not granted or does not exist");
  }
  // The connection stays usable after the refusals.
  EXPECT_EQ(conn->query("SELECT 1 X FROM DUAL").rows.size(), 1u);
}

TEST_F(SqliteConnectionTest, BindsNamedParametersInAnyCaseOnce) {
  db::Params p{{"id", 10}, {"Situacao", "I"}};
  auto rs = conn->query(
      "SELECT id_pallet FROM zenda_pcp.teste_pallet WHERE ID_PALLET = :ID AND situacao = :situacao "
      "AND :id > 0",
      p);
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0], Value(10));
  try {
    conn->query("SELECT 1 FROM DUAL WHERE :missing IS NULL");
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("ORA-01008"), std::string::npos);
  }
  // A bound empty string is NULL, as in Oracle.
  EXPECT_TRUE(conn->query("SELECT 1 FROM DUAL WHERE :s IS NULL", {{"s", ""}}).rows.size() == 1);
}

TEST_F(SqliteConnectionTest, SubstitutesMacrosAsText) {
  auto rs =
      conn->query("SELECT id_pallet FROM zenda_pcp.teste_pallet WHERE 1 = 1 &filtro ORDER BY 1", {},
                  {{"FILTRO", "AND situacao = 'E'"}});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0], Value(11));
  // Without a value the macro disappears; '&' inside a literal is text.
  rs = conn->query("SELECT '&x' A FROM DUAL &nada");
  EXPECT_EQ(rs.rows[0][0], Value("&x"));
}

TEST_F(SqliteConnectionTest, TypesColumnsFromDeclarationsAndValues) {
  auto rs = conn->query(
      "SELECT p.id_pallet, p.peso, p.situacao, p.data_abertura, p.foto, pr.descricao, "
      "p.peso * 0.5 metade, 'x' letra FROM zenda_pcp.teste_pallet p, zenda_ven.teste_produto pr "
      "WHERE pr.sequencial_produto = p.sequencial_produto ORDER BY p.id_pallet");
  ASSERT_EQ(rs.columns.size(), 8u);
  const auto& c = rs.columns;
  EXPECT_EQ(c[0].name, "ID_PALLET");
  EXPECT_EQ(c[0].type, DataType::Integer);
  EXPECT_EQ(c[0].origin_table, "zenda_pcp.teste_pallet");
  EXPECT_EQ(c[0].origin_column, "ID_PALLET");
  EXPECT_EQ(c[1].type, DataType::Decimal);
  EXPECT_EQ(c[1].size, 12);
  EXPECT_EQ(c[1].scale, 3);
  EXPECT_EQ(c[2].type, DataType::Text);
  EXPECT_EQ(c[2].size, 1);
  EXPECT_EQ(c[3].type, DataType::DateTime);
  EXPECT_EQ(c[4].type, DataType::Blob);
  EXPECT_EQ(c[5].origin_table, "zenda_ven.teste_produto");
  EXPECT_EQ(c[6].name, "METADE");
  EXPECT_EQ(c[6].type, DataType::Decimal);
  EXPECT_EQ(c[7].type, DataType::Text);
  // 500 is stored as an integer by SQLite, yet the column is a decimal.
  EXPECT_EQ(rs.rows[0][1], Value(500.0));
  EXPECT_EQ(rs.rows[0][3], Value(db::DateTime::from_parts(2024, 3, 5)));
  EXPECT_EQ(rs.rows[1][1], Value(12.345));
  EXPECT_TRUE(rs.rows[1][5].is_null());
  EXPECT_EQ(rs.column_index("descricao"), 5);
}

// An expression column whose first row is a whole number still reads a later
// row's fraction, and the column is then a decimal one.
TEST_F(SqliteConnectionTest, AnExpressionColumnKeepsALaterRowsFraction) {
  conn->execute("UPDATE zenda_pcp.teste_pallet SET peso = NULL WHERE id_pallet = 10");
  conn->execute("UPDATE zenda_pcp.teste_pallet SET peso = 19.7 WHERE id_pallet = 11");
  const auto rs = conn->query(
      "SELECT NVL(peso * 0.15, 0) minimo FROM zenda_pcp.teste_pallet ORDER BY id_pallet");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.columns[0].type, DataType::Decimal);
  EXPECT_EQ(rs.rows[0][0].as_double(), 0.0);
  EXPECT_EQ(rs.rows[1][0], Value(2.955));
}

// SQLite computes NUMBER arithmetic in binary; the plant's Oracle answers in
// decimal. Results read at most 15 significant digits, whether the column is
// an expression or a declared NUMBER that stored a computed value.
TEST_F(SqliteConnectionTest, ReadsComputedNumbersAsDecimals) {
  const struct {
    const char* id;
    const char* expression;
    Value expected;
  } cases[] = {
      {"tare-sum", "0.9 + 0.05", Value(0.95)},
      {"tenth-sum", "0.1 + 0.2", Value(0.3)},
      {"tiny", "1e-20 + 0", Value(1e-20)},
      {"large", "123456789.123 * 3", Value(370370367.369)},
      {"negative", "-0.9 - 0.05", Value(-0.95)},
      {"third", "1 / 3.0", Value(0.333333333333333)},
      {"short", "1234.5", Value(1234.5)},
      {"half-kilo", "0.5 * 3", Value(1.5)},
      {"whole-from-fractions", "1.15 * 100", Value(115.0)},
      {"integer", "12345678901234567", Value(std::int64_t{12345678901234567})},
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("SELECT ") + c.expression + " V FROM DUAL";
    EXPECT_EQ(conn->query(sql).rows.at(0)[0], c.expected) << c.id;
    if (!c.expected.is_decimal()) continue;
    conn->execute(std::string("UPDATE zenda_pcp.teste_pallet SET peso = ") + c.expression +
                  " WHERE id_pallet = 11");
    EXPECT_EQ(
        conn->query("SELECT peso FROM zenda_pcp.teste_pallet WHERE id_pallet = 11").rows[0][0],
        c.expected)
        << c.id << " in a NUMBER(12,3) column";
  }
  // A whole number column that stored a computed REAL reads as an integer.
  conn->execute(
      "UPDATE zenda_pcp.teste_pallet SET sequencial_produto = 0.7 * 10 WHERE id_pallet = 11");
  EXPECT_EQ(conn->query("SELECT sequencial_produto FROM zenda_pcp.teste_pallet "
                        "WHERE id_pallet = 11")
                .rows[0][0],
            Value(std::int64_t{7}));
  // The digits Oracle's functions see are the same: no noise in TO_CHAR.
  EXPECT_EQ(conn->query("SELECT TO_CHAR(0.9 + 0.05) T FROM DUAL").rows[0][0], Value(",95"));
}

// Dates are REAL day numbers: a date computed by an expression is a date and
// keeps every bit, so that it still finds the row it was computed from.
TEST_F(SqliteConnectionTest, ComputedDatesKeepEveryBit) {
  const double day = db::DateTime::from_parts(2024, 3, 5).julian_day + 0.123456789;
  auto rs = conn->query("SELECT MAX(data_abertura + 0.123456789) D FROM zenda_pcp.teste_pallet");
  EXPECT_EQ(rs.rows.at(0)[0], Value(db::DateTime{day}));
  EXPECT_EQ(rs.columns.at(0).type, db::DataType::DateTime);
  EXPECT_EQ(conn->query("SELECT id_pallet FROM zenda_pcp.teste_pallet "
                        "WHERE data_abertura + 0.123456789 = :d",
                        {{"d", rs.rows[0][0]}})
                .rows.size(),
            1u);
}

TEST_F(SqliteConnectionTest, RoundTripsTypedParameters) {
  const db::DateTime when = db::DateTime::from_parts(2025, 1, 31, 23, 59, 58);
  conn->execute(
      "INSERT INTO zenda_pcp.teste_pallet (ID_PALLET, PESO, DATA_ABERTURA, FOTO) VALUES (:id, "
      ":peso, "
      ":data, :foto)",
      {{"id", 12}, {"peso", 1.5}, {"data", when}, {"foto", db::Blob{std::string("\0\1\2", 3)}}});
  auto rs = conn->query(
      "SELECT peso, data_abertura, foto FROM zenda_pcp.teste_pallet WHERE id_pallet = 12");
  EXPECT_EQ(rs.rows[0][0], Value(1.5));
  EXPECT_EQ(rs.rows[0][1].datetime().parts().second, 58);
  EXPECT_EQ(rs.rows[0][2].blob().bytes, std::string("\0\1\2", 3));
}

TEST_F(SqliteConnectionTest, StreamsRowsAndReportsChanges) {
  std::vector<db::Column> columns;
  int rows = 0;
  conn->query_each(
      "SELECT id_pallet FROM zenda_pcp.teste_pallet", {}, {},
      [&](const std::vector<db::Column>& c) { columns = c; },
      [&](const std::vector<Value>&) {
        ++rows;
        // The same statement may run again from inside the callback.
        EXPECT_EQ(conn->query("SELECT id_pallet FROM zenda_pcp.teste_pallet").rows.size(), 2u);
      });
  EXPECT_EQ(columns.size(), 1u);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(conn->execute("UPDATE zenda_pcp.teste_pallet SET situacao = 'E'"), 2);
  EXPECT_EQ(conn->execute("DELETE FROM zenda_pcp.teste_pallet WHERE id_pallet = 99"), 0);
}

TEST_F(SqliteConnectionTest, NestedTransactionsAreSavePoints) {
  conn->start_transaction();
  conn->execute("DELETE FROM zenda_pcp.teste_pallet WHERE id_pallet = 10");
  conn->start_transaction();
  conn->execute("DELETE FROM zenda_pcp.teste_pallet WHERE id_pallet = 11");
  conn->rollback();  // undoes only the inner delete
  EXPECT_EQ(count_pallets(), 1);
  conn->start_transaction();
  conn->execute("UPDATE zenda_pcp.teste_pallet SET situacao = 'X'");
  conn->commit();  // kept inside the outer transaction
  EXPECT_TRUE(conn->in_transaction());
  // Another connection sees nothing until the outermost commit.
  auto other = database.connect();
  EXPECT_EQ(other->query("SELECT COUNT(*) FROM zenda_pcp.teste_pallet").rows[0][0], Value(2));
  conn->commit();
  EXPECT_FALSE(conn->in_transaction());
  auto rs = other->query("SELECT id_pallet, situacao FROM zenda_pcp.teste_pallet");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][1], Value("X"));
  EXPECT_THROW(conn->commit(), Error);
}

TEST_F(SqliteConnectionTest, RefusedStatementKeepsConnectionAndTransaction) {
  conn->start_transaction();
  conn->execute("UPDATE zenda_pcp.teste_pallet SET situacao = 'Z' WHERE id_pallet = 10");
  try {
    conn->execute("INSERT INTO zenda_pcp.teste_pallet (ID_PALLET) VALUES (10)");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Database);
    EXPECT_NE(std::string(e.what()).find("ORA-00001"), std::string::npos) << e.what();
  }
  EXPECT_THROW(conn->query("SELECT nada FROM zenda_pcp.teste_pallet"), Error);
  conn->commit();
  EXPECT_EQ(
      conn->query("SELECT situacao FROM zenda_pcp.teste_pallet WHERE id_pallet = 10").rows[0][0],
      Value("Z"));
}

TEST_F(SqliteConnectionTest, ConcurrentWritersSucceedOrReportBusy) {
  auto other = database.connect();
  conn->start_transaction();
  conn->execute("UPDATE zenda_pcp.teste_pallet SET situacao = 'A'");
  std::thread t([&] { conn->commit(); });
  // Waits for the first writer (busy timeout) and then succeeds.
  std::int64_t changed = -1;
  try {
    changed = other->execute("UPDATE zenda_pcp.teste_pallet SET situacao = 'B'");
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Busy);
  }
  t.join();
  EXPECT_TRUE(changed == 2 || changed == -1);
}

TEST_F(SqliteConnectionTest, SequencesIgnoreRollbackAndSurviveReopening) {
  EXPECT_TRUE(conn->sequence_exists("ZENDA.SQ_TESTE"));
  EXPECT_FALSE(conn->sequence_exists("zenda.sq_nada"));
  const std::int64_t first =
      conn->query("SELECT zenda.sq_teste.NEXTVAL SEQUENCIA FROM DUAL").rows[0][0].as_integer();
  conn->start_transaction();
  const std::int64_t drawn =
      conn->query("SELECT ZENDA.SQ_TESTE.NEXTVAL FROM DUAL").rows[0][0].as_integer();
  EXPECT_EQ(drawn, first + 1);
  EXPECT_EQ(conn->query("SELECT zenda.sq_teste.currval FROM DUAL").rows[0][0], Value(drawn));
  conn->rollback();
  conn.reset();
  auto again = database.connect();
  EXPECT_THROW(again->query("SELECT zenda.sq_teste.currval FROM DUAL"), Error);
  EXPECT_EQ(again->query("SELECT zenda.sq_teste.nextval FROM DUAL").rows[0][0], Value(drawn + 1));
  try {
    again->query("SELECT zenda.sq_nada.nextval FROM DUAL");
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("ORA-02289"), std::string::npos) << e.what();
  }
}

// A text longer than its column is refused on insert and update, with the
// plant database's message, and nothing of the statement is stored.
TEST_F(SqliteConnectionTest, TextLongerThanItsColumnIsRefused) {
  const std::string message =
      "ORA-12899: value too large for column \"ZENDA_PCP\".\"TESTE_SIGLA\".\"SIGLA\" "
      "(actual: 2, maximum: 1)";
  struct Case {
    const char* sql;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {"INSERT INTO zenda_pcp.teste_sigla (id, sigla) VALUES (77, 'AB')", "insert"},
      {"INSERT INTO zenda_pcp.teste_sigla (id, sigla) VALUES (78, 'Ç')", nullptr},
      {"UPDATE zenda_pcp.teste_sigla SET sigla = 'Ç' || 'X' WHERE id = 78", "update"},
      {"INSERT INTO zenda_pcp.teste_sigla (id, sigla) VALUES (79, NULL)", nullptr},
  };
  for (const Case& c : cases) {
    try {
      conn->execute(c.sql);
      EXPECT_EQ(c.error, nullptr) << c.sql;
    } catch (const Error& e) {
      EXPECT_NE(c.error, nullptr) << c.sql << ": " << e.what();
      EXPECT_EQ(std::string(e.what()), message) << c.sql;
    }
  }
  EXPECT_TRUE(conn->query("SELECT 1 FROM zenda_pcp.teste_sigla WHERE id = 77").rows.empty());
  EXPECT_EQ(conn->query("SELECT sigla FROM zenda_pcp.teste_sigla WHERE id = 78").rows[0][0],
            Value("Ç"));
  const std::string big(1 << 20, 'x');
  EXPECT_THROW(conn->execute("UPDATE zenda_pcp.teste_sigla SET nome = :d", {{"d", Value(big)}}),
               Error);
}

// As in Oracle, a row draws one value of a sequence however many places name
// it, and a DECODE branch not taken draws nothing.
TEST_F(SqliteConnectionTest, OneRowDrawsOneValueOfASequence) {
  auto draw = [&](const std::string& sql) { return conn->query(sql).rows; };
  const std::int64_t first = draw("SELECT zenda.sq_teste.NEXTVAL FROM DUAL")[0][0].as_integer();
  auto twice = draw("SELECT zenda.sq_teste.NEXTVAL A, zenda.sq_teste.NEXTVAL B FROM DUAL");
  EXPECT_EQ(twice[0][0], Value(first + 1));
  EXPECT_EQ(twice[0][1], Value(first + 1));
  const std::string branches =
      "SELECT DECODE(:x, 0, zenda.sq_teste.NEXTVAL, zenda.sq_teste.NEXTVAL + 1000) N FROM DUAL";
  EXPECT_EQ(conn->query(branches, {{"x", Value(std::int64_t{0})}}).rows[0][0], Value(first + 2));
  EXPECT_EQ(conn->query(branches, {{"x", Value(std::int64_t{5})}}).rows[0][0], Value(first + 1003));
  EXPECT_EQ(conn->query(branches, {{"x", Value()}}).rows[0][0], Value(first + 1004));
  // Several rows of one statement each draw their own value.
  auto rows = draw(
      "SELECT zenda.sq_teste.NEXTVAL A, zenda.sq_teste.NEXTVAL B FROM "
      "(SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL)");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], rows[0][1]);
  EXPECT_EQ(rows[1][0], rows[1][1]);
  EXPECT_EQ(rows[1][0], Value(first + 6));
  EXPECT_EQ(conn->query("SELECT zenda.sq_teste.currval FROM DUAL").rows[0][0], Value(first + 6));
}

// Seed rows with large ids: the sequence is moved past them at once, and
// never back.
TEST_F(SqliteConnectionTest, SequenceAdvancesPastSeededIds) {
  const std::int64_t first =
      conn->query("SELECT zenda.sq_teste.NEXTVAL FROM DUAL").rows[0][0].as_integer();
  db::advance_sequence_past(database.path(), "zenda.sq_teste", first + 63000);
  EXPECT_EQ(conn->query("SELECT zenda.sq_teste.NEXTVAL FROM DUAL").rows[0][0],
            Value(first + 63001));
  db::advance_sequence_past(database.path(), "ZENDA.SQ_TESTE", 5);
  EXPECT_EQ(conn->query("SELECT zenda.sq_teste.NEXTVAL FROM DUAL").rows[0][0],
            Value(first + 63002));
  EXPECT_THROW(db::advance_sequence_past(database.path(), "zenda.sq_nada", 1), Error);
}

TEST_F(SqliteConnectionTest, CachedSequencesReserveBlocksAndNeverRepeatAValue) {
  auto draw = [](db::Connection& c) {
    return c.query("SELECT zenda.sq_bloco.NEXTVAL FROM DUAL").rows[0][0].as_integer();
  };
  auto other = database.connect();  // the same process: one store, one block
  EXPECT_EQ(draw(*conn), 10);
  EXPECT_EQ(draw(*other), 12);
  EXPECT_EQ(draw(*conn), 14);
  conn.reset();
  other.reset();
  // The block's unused values (16, 18) are gone with the store.
  auto again = database.connect();
  EXPECT_EQ(draw(*again), 20);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(draw(*again), 20 + 2 * k);
  EXPECT_EQ(draw(*again), 30);
}

// A block reserved before the seed rows were counted is given up: its values
// may be ids the seed rows hold.
TEST_F(SqliteConnectionTest, AdvancingACachedSequenceGivesUpItsBlock) {
  auto draw = [&] {
    return conn->query("SELECT zenda.sq_bloco.NEXTVAL FROM DUAL").rows[0][0].as_integer();
  };
  EXPECT_EQ(draw(), 10);  // reserves 10..18
  db::advance_sequence_past(database.path(), "zenda.sq_bloco", 12);
  EXPECT_GT(draw(), 12);
}

TEST_F(SqliteConnectionTest, WritersOfTheProcessTakeTurnsAndGiveTheTurnBack) {
  // A second writer waits for the first one's commit and then writes.
  conn->start_transaction();
  conn->execute("INSERT INTO zenda_pcp.teste_pallet (ID_PALLET) VALUES (20)");
  std::thread other([&] {
    auto c = database.connect();
    c->start_transaction();
    c->execute("UPDATE zenda_pcp.teste_pallet SET PESO = 7 WHERE ID_PALLET = 20");
    c->commit();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  conn->commit();
  other.join();
  EXPECT_EQ(conn->query("SELECT PESO FROM zenda_pcp.teste_pallet WHERE ID_PALLET = 20").rows[0][0],
            Value(7.0));

  // Every way a transaction ends gives the turn back: a writer that kept it
  // would hold the next one up for the whole wait (seconds).
  const auto started = std::chrono::steady_clock::now();
  auto other_connection = database.connect();
  conn->start_transaction();
  conn->rollback();
  other_connection->start_transaction();
  other_connection->commit();
  conn->start_transaction();
  conn->start_transaction();
  conn->rollback_all();
  other_connection->start_transaction();
  other_connection->rollback();
  conn->start_transaction();
  conn.reset();  // closed inside its transaction
  other_connection->start_transaction();
  other_connection->commit();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

// The turn passes to the writer that has waited longest, never to one that
// asks just as it is given back: with writers always asking, none is passed
// over again and again.
TEST_F(SqliteConnectionTest, WaitingWritersGetTheTurnInTheOrderTheyAskedForIt) {
  conn->start_transaction();
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      auto c = database.connect();
      c->start_transaction();
      {
        std::lock_guard lock(mutex);
        order.push_back(w);
      }
      c->execute("INSERT INTO zenda_pcp.teste_pallet (ID_PALLET) VALUES (:id)",
                 {{"id", Value(std::int64_t(30 + w))}});
      c->commit();
    });
    // Each one waits before the next asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The writer that gives the turn back and asks again at once comes last.
  conn->commit();
  conn->start_transaction();
  {
    std::lock_guard lock(mutex);
    order.push_back(9);
  }
  conn->commit();
  for (auto& t : writers) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 9}));
  EXPECT_EQ(count_pallets(), 6);
}

// Writers leave copying the write-ahead log into the database file (a
// checkpoint: tens of milliseconds that every other writer would wait for)
// to a thread of the process; the log is still copied, and starts over once
// all of it is in the file.
TEST_F(SqliteConnectionTest, TheLogIsCopiedIntoTheFileAndStartsOver) {
  const auto size_before = std::filesystem::file_size(database.path());
  // About 12,000 pages of 4 KiB in 12 commits.
  const db::Blob photo{std::string(4000 * 1024, 'x')};
  for (int i = 0; i < 12; ++i) {
    conn->start_transaction();
    conn->execute("INSERT INTO zenda_pcp.teste_pallet (ID_PALLET, FOTO) VALUES (:id, :foto)",
                  {{"id", Value(std::int64_t(100 + i))}, {"foto", Value(photo)}});
    conn->commit();
  }
  // A plain SQLite handle that never checkpoints: its commits tell how many
  // frames the log holds.
  sqlite3* probe = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database.path().c_str(), &probe, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  sqlite3_busy_timeout(probe, 2000);
  int frames = -1;
  sqlite3_wal_hook(
      probe,
      [](void* out, sqlite3*, const char*, int pages) {
        *static_cast<int*>(out) = pages;
        return SQLITE_OK;
      },
      &frames);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sqlite3_exec(probe,
                 "UPDATE \"zenda_pcp.teste_pallet\" SET PESO = PESO + 1 WHERE ID_PALLET = 10",
                 nullptr, nullptr, nullptr);
  } while ((frames < 0 || frames > 100) && std::chrono::steady_clock::now() < deadline);
  sqlite3_close(probe);
  EXPECT_GE(frames, 0);
  EXPECT_LE(frames, 100);
  EXPECT_GT(std::filesystem::file_size(database.path()), size_before + 40'000'000);
  EXPECT_EQ(count_pallets(), 14);
}

TEST_F(SqliteConnectionTest, BlocksCallProcedureStandIns) {
  conn->execute("BEGIN zenda.teste_pkg.encerra_pallet(:id, 'E'); END;", {{"ID", 10}});
  EXPECT_EQ(
      conn->query("SELECT situacao FROM zenda_pcp.teste_pallet WHERE id_pallet = 10").rows[0][0],
      Value("E"));
  // COMMIT inside a block makes the transaction's work durable, as in Oracle;
  // a later rollback undoes only what follows.
  conn->start_transaction();
  conn->execute("DELETE FROM zenda_pcp.teste_pallet WHERE id_pallet = 11");
  conn->execute(" BEGIN /*PRG #1*/ zenda.teste_pkg.encerra_pallet(:id, 'C');\n COMMIT ; END ; ",
                {{"id", 10}});
  conn->execute("DELETE FROM zenda_pcp.teste_pallet WHERE id_pallet = 10");
  conn->rollback();
  auto rs = conn->query("SELECT id_pallet, situacao FROM zenda_pcp.teste_pallet");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][1], Value("C"));
  // A failing block leaves nothing behind and the connection usable.
  EXPECT_THROW(conn->execute("BEGIN zenda.teste_pkg.nao_existe(1); END;"), Error);
  EXPECT_THROW(conn->execute("BEGIN zenda.teste_pkg.encerra_pallet(1); END;"), Error);
  try {
    conn->execute("BEGIN FOR r IN (SELECT 1 FROM dual) LOOP NULL; END LOOP; END;");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Unsupported);
  }
  EXPECT_NO_THROW(conn->execute("begin zenda.set_nls_parameters; end;"));
}

TEST_F(SqliteConnectionTest, DescribesTables) {
  auto columns = conn->table_columns("ZENDA_PCP.TESTE_PALLET");
  ASSERT_EQ(columns.size(), 6u);
  EXPECT_EQ(columns[2].name, "PESO");
  EXPECT_EQ(columns[2].type, DataType::Decimal);
  EXPECT_EQ(conn->primary_key("zenda_pcp.teste_pallet"), std::vector<std::string>{"ID_PALLET"});
}

}  // namespace
