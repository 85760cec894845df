// The function table on a connection: NVL/DECODE/GREATEST, the number
// functions, LISTAGG, and the errors for wrong arguments.
#include "db/sqlite/oracle_test_support.h"

namespace db::sqlite {
namespace {

using testing::Case;
using testing::OracleDb;

// Each case pairs an SQL expression with its expected result. DECODE here matches NULL against
// NULL, and an empty string counts as NULL. A text search value is compared with a number by its
// numeric value. The result takes the type of the first result argument, so '20' comes back as the
// number 20.
TEST(OracleFunctions, NullsAndChoices) {
  const Case cases[] = {
      {"nvl-null", "nvl(NULL,'x')", "'x'"},
      {"nvl-empty-is-null", "nvl('','x')", "'x'"},
      {"nvl-value", "nvl('a','x')", "'a'"},
      {"nvl2-null", "nvl2(NULL,1,2)", "2"},
      {"nvl2-value", "nvl2('a',1,2)", "1"},
      {"decode-match", "decode(2,1,'um',2,'dois','outro')", "'dois'"},
      {"decode-default", "decode(3,1,'um',2,'dois','outro')", "'outro'"},
      {"decode-no-default", "decode(3,1,'um')", "NULL"},
      {"decode-null-matches-null", "decode(NULL,NULL,'nulo','x')", "'nulo'"},
      {"decode-value-vs-null", "decode('x',NULL,0,1)", "1"},
      {"decode-sex", "decode('F','F','FEMEA','MACHO')", "'FEMEA'"},
      {"decode-text-as-number", "decode('1',1,'num')", "'num'"},
      {"decode-number-as-text", "decode(1,'1','txt')", "'txt'"},
      {"decode-result-as-number", "decode(2,1,10,'20')", "20"},
      {"decode-zero-means-all", "decode(0,0,7,0)", "7"},
      {"decode-too-few", "decode(1,1)", "ERROR: ORA-00909"},
      {"greatest", "greatest(1,5,3)", "5"},
      {"least", "least(1,5,3)", "1"},
      {"greatest-null", "greatest(1,NULL)", "NULL"},
      {"greatest-text", "greatest('b','abc')", "'b'"},
      {"greatest-numeric-compare", "greatest(2,'10')", "10"},
  };
  // A fresh connection per test, so the cases share no state with other tests.
  OracleDb db;
  db.check(cases);
}

// round(2.675,2) must give 2.68 even though the double nearest 2.675 lies just below it, which
// shows rounding works on decimal digits. MOD keeps the dividend's sign and returns the dividend
// for a zero divisor. abs('-1,5') reads the text with the Brazilian decimal comma.
TEST(OracleFunctions, Numbers) {
  const Case cases[] = {
      {"round-decimal-literal", "round(2.675,2)", "2.68"},
      {"round-half-up", "round(2.5)", "3"},
      {"round-half-away-negative", "round(-2.5)", "-3"},
      {"round-tens", "round(1250,-2)", "1300"},
      {"round-average", "round(10.0/3,2)", "3.33"},
      {"round-percent", "round(2/3.0*100,1)", "66.7"},
      {"trunc-digits", "trunc(2.679,2)", "2.67"},
      {"trunc-negative", "trunc(-2.7)", "-2"},
      {"trunc-tens", "trunc(1299,-2)", "1200"},
      {"trunc-text-digits", "trunc(12.345,'1')", "12.3"},
      {"mod", "mod(7,3)", "1"},
      {"mod-dividend-sign", "mod(-7,3)", "-1"},
      {"mod-divisor-sign", "mod(7,-3)", "1"},
      {"mod-zero", "mod(7,0)", "7"},
      {"mod-decimal-exact", "mod(5.5,0.1)", "0"},
      {"mod-decimal", "mod(5.5,2)", "1.5"},
      {"abs", "abs(-3)", "3"},
      {"abs-decimal", "abs(-2.5)", "2.5"},
      {"floor", "floor(-2.5)", "-3"},
      {"ceil", "ceil(2.1)", "3"},
      {"ceil-negative", "ceil(-2.1)", "-2"},
      {"sign", "sign(-0.5)", "-1"},
      {"power", "power(2,10)", "1024"},
      {"sqrt", "sqrt(16)", "4"},
      {"sqrt-negative", "sqrt(-1)", "ERROR: ORA-01428"},
      {"number-from-text", "abs('-1,5')", "1.5"},
  };
  OracleDb db;
  db.check(cases);
}

// The error text names the function in upper case and, for a bad value, the argument's position
// and the value itself.
TEST(OracleFunctions, WrongArgumentsNameTheFunction) {
  const Case cases[] = {
      {"err-count", "lpad('a')", "ERROR: ORA-00909: invalid number of arguments to LPAD"},
      {"err-count-builtin-name", "substr('abc',1,2,3)",
       "ERROR: ORA-00909: invalid number of arguments to SUBSTR"},
      {"err-number", "lpad('a','x')", "ERROR: ORA-01722: invalid number (argument 2 of LPAD: 'x')"},
      {"err-blob", "upper(x'00')",
       "ERROR: ORA-00932: inconsistent datatypes: expected CHAR got BLOB (argument 1 of UPPER"},
      {"err-date", "add_months('x',1)", "ERROR: ORA-01858"},
  };
  OracleDb db;
  db.check(cases);
}

// Client 1 has one row with NULL codigo_sif and nome, and one with NULL ordem. Client 2 has only a
// NULL row, so its aggregate sees nothing to join.
class OracleListagg : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.exec("CREATE TABLE sif (cliente INTEGER, codigo_sif INTEGER, nome TEXT, ordem INTEGER)");
    db_.exec(
        "INSERT INTO sif VALUES (1, 100, 'c', 2), (1, 9, 'a', NULL), (1, 10, 'b', 1),"
        " (1, NULL, NULL, 3), (2, NULL, NULL, 1)");
  }
  OracleDb db_;
};

// The arguments are value, separator, then pairs of sort key and direction, where 1 is ascending
// and -1 is descending. NULL values are skipped, not joined as empty text.
TEST_F(OracleListagg, OrdersSkipsNullsAndReportsErrors) {
  EXPECT_EQ(db_.query("SELECT oracle_listagg(codigo_sif, ', ', codigo_sif, 1) FROM sif"),
            "'9, 10, 100'");
  EXPECT_EQ(db_.query("SELECT oracle_listagg(codigo_sif, ', ', codigo_sif, -1) FROM sif"),
            "'100, 10, 9'");
  // NULL keys last ascending, first descending.
  EXPECT_EQ(db_.query("SELECT oracle_listagg(nome, ',', ordem, 1) FROM sif"), "'b,c,a'");
  EXPECT_EQ(db_.query("SELECT oracle_listagg(nome, ',', ordem, -1) FROM sif"), "'a,c,b'");
  // Two keys: cliente ties for all of client 1, so nome descending decides, giving c, b, a.
  EXPECT_EQ(db_.query("SELECT oracle_listagg(nome, ',', cliente, 1, nome, -1) FROM sif"),
            "'c,b,a'");
  // A group whose values are all NULL gives NULL, as does an empty input at the next check.
  EXPECT_EQ(db_.query("SELECT oracle_listagg(nome, ',', nome, 1) FROM sif WHERE cliente = 2"),
            "NULL");
  EXPECT_EQ(db_.query("SELECT oracle_listagg(nome, ',', nome, 1) FROM sif WHERE 1 = 0"), "NULL");
  EXPECT_EQ(db_.query("SELECT cliente || ':' || oracle_listagg(codigo_sif, ', ', codigo_sif, 1)"
                      " FROM sif GROUP BY cliente ORDER BY cliente"),
            "'1:9, 10, 100'");
  // A direction other than 1 or -1 is rejected, and so is a key without its direction.
  EXPECT_EQ(db_.query("SELECT oracle_listagg(nome, ',', nome, 2) FROM sif").substr(0, 17),
            "ERROR: ORA-01760:");
  EXPECT_EQ(db_.query("SELECT oracle_listagg(nome, ',', nome) FROM sif").substr(0, 17),
            "ERROR: ORA-00909:");
}

}  // namespace
}  // namespace db::sqlite
