// Cost of the database layer: translating and preparing a plant-sized Oracle
// statement (with and without the statement cache), and a 10,000-row read
// through db::Connection against the same read through raw SQLite calls;
// the cost of reading one REAL as the decimal it stands for.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/sqlite/real_decimal.h"
#include "tests/support/test_database.h"

namespace {

// A 40-line statement in the shape of the stock lookups.
constexpr const char* kStatement = R"(
SELECT l.id_lote_entrada,
       l.numero_caixa,
       l.peso,
       NVL(l.tara_total, 0) tara,
       l.peso + NVL(l.tara_total, 0) peso_bruto,
       p.codigo_produto || ' - ' || p.descricao produto,
       DECODE(l.bloqueado, 1, 'Bloqueado', 'Liberado') situacao,
       TO_CHAR(l.data_producao, 'DD/MM/YYYY') data_producao,
       TRUNC(SYSDATE) - TRUNC(l.data_producao) dias,
       pl.tipo,
       (SELECT COUNT(1)
          FROM zenda_pcp.lote_bench x
         WHERE x.id_pallet = l.id_pallet
           AND x.expedido = 0
           AND x.cancelado = 0) caixas_pallet,
       e.busca endereco
  FROM zenda_pcp.lote_bench l,
       zenda_ven.produto_bench p,
       zenda_pcp.pallet_bench pl,
       zenda_mat.endereco_bench e
 WHERE p.sequencial_produto = l.sequencial_produto
   AND pl.id_pallet (+) = l.id_pallet
   AND e.id_endereco_almoxarifado (+) = l.id_endereco_almoxarifado
   AND l.expedido = 0
   AND l.cancelado = 0
   AND NVL(l.bloqueado, 0) = 0
   AND l.numero_caixa = :numero_caixa
   AND (:sequencial_produto = 0 OR l.sequencial_produto = :sequencial_produto)
   AND l.data_producao BETWEEN :inicio AND :fim
   AND l.codigo_almoxarifado IN (SELECT a.codigo_almoxarifado
                                   FROM zenda_mat.almox_bench a
                                  WHERE a.codigo_empresa = :codigo_empresa)
   &filtro
 ORDER BY l.data_producao,
          l.numero_caixa DESC,
          p.codigo_produto
)";

// The data every benchmark here reads, run once by the fixture: the recursive CTE inserts 10,000
// lots, so box numbers run CX1 to CX10000, product codes cycle 0 to 49 through MOD(i, 50), and the
// integer division i / 20 puts twenty lots on each pallet id; almox_bench gets no rows.
constexpr const char* kSchema = R"(
CREATE TABLE zenda_pcp.lote_bench (ID_LOTE_ENTRADA NUMBER(38) PRIMARY KEY, NUMERO_CAIXA VARCHAR2(20),
  PESO NUMBER(12,3), TARA_TOTAL NUMBER(12,3), SEQUENCIAL_PRODUTO NUMBER(10), BLOQUEADO NUMBER(1),
  DATA_PRODUCAO DATE, ID_PALLET NUMBER(38), EXPEDIDO NUMBER(1), CANCELADO NUMBER(1),
  ID_ENDERECO_ALMOXARIFADO NUMBER(38), CODIGO_ALMOXARIFADO NUMBER(10));
CREATE TABLE zenda_ven.produto_bench (SEQUENCIAL_PRODUTO NUMBER(10) PRIMARY KEY,
  CODIGO_PRODUTO VARCHAR2(10), DESCRICAO VARCHAR2(60));
CREATE TABLE zenda_pcp.pallet_bench (ID_PALLET NUMBER(38) PRIMARY KEY, TIPO VARCHAR2(1));
CREATE TABLE zenda_mat.endereco_bench (ID_ENDERECO_ALMOXARIFADO NUMBER(38) PRIMARY KEY,
  BUSCA VARCHAR2(20));
CREATE TABLE zenda_mat.almox_bench (CODIGO_ALMOXARIFADO NUMBER(10), CODIGO_EMPRESA NUMBER(10));
INSERT INTO zenda_pcp.lote_bench
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
  SELECT i, 'CX' || i, i * 0.125, 0.5, MOD(i, 50), 0, 2460000.5 + MOD(i, 30), i / 20, 0, 0,
         MOD(i, 7), 1 FROM n;
)";

// database is declared before conn, so it already exists when conn's initializer calls connect(),
// and the schema then runs on that connection.
struct Fixture {
  test_support::TestDatabase database;
  std::unique_ptr<db::Connection> conn;
  Fixture() : conn(database.connect()) { test_support::run_sql(*conn, kSchema); }
};

Fixture& fixture() {
  // Built on the first call and shared afterwards, so the schema and its 10,000 inserts run once
  // per program.
  static Fixture f;
  return f;
}

const db::Params& statement_params() {
  // Static, so building the parameters stays out of the timed loops. CX1 matches only lot 1 (CX10
  // and up differ), sequencial_produto 0 makes its OR true for every product, and with almox_bench
  // empty the IN list holds no codes, so each query returns no rows.
  static const db::Params p{{"numero_caixa", "CX1"},
                            {"sequencial_produto", 0},
                            {"inicio", db::DateTime::from_parts(2020, 1, 1)},
                            {"fim", db::DateTime::from_parts(2030, 1, 1)},
                            {"codigo_empresa", 1}};
  return p;
}

void BM_TranslateAndPrepare_Uncached(benchmark::State& state) {
  db::Connection& conn = *fixture().conn;
  // Counts up from 1, so no filter text repeats within a run.
  std::int64_t i = 0;
  for (auto _ : state) {
    // A different macro text each time makes a new statement text.
    db::Macros m{{"filtro", "AND l.id_lote_entrada <> " + std::to_string(++i)}};
    benchmark::DoNotOptimize(conn.query(kStatement, statement_params(), m));
  }
}
BENCHMARK(BM_TranslateAndPrepare_Uncached);

void BM_TranslateAndPrepare_Cached(benchmark::State& state) {
  db::Connection& conn = *fixture().conn;
  // The same macro text on every iteration gives the same statement text, so the runs after the
  // first can reuse what the first one prepared.
  const db::Macros m{{"filtro", "AND l.id_lote_entrada <> 0"}};
  for (auto _ : state) benchmark::DoNotOptimize(conn.query(kStatement, statement_params(), m));
}
BENCHMARK(BM_TranslateAndPrepare_Cached);

constexpr const char* kRead =
    "SELECT ID_LOTE_ENTRADA, NUMERO_CAIXA, PESO, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, ID_PALLET "
    "FROM zenda_pcp.lote_bench";

void BM_Read10k_Connection(benchmark::State& state) {
  db::Connection& conn = *fixture().conn;
  for (auto _ : state) {
    std::int64_t rows = 0;
    // Rows reach the callback one at a time; passing row.data() to DoNotOptimize and counting rows
    // keeps the compiler from dropping the read.
    conn.query_each(kRead, {}, {}, nullptr, [&](const std::vector<db::Value>& row) {
      benchmark::DoNotOptimize(row.data());
      ++rows;
    });
    benchmark::DoNotOptimize(rows);
  }
  // 10,000 is the row count the schema inserts; change both together.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Read10k_Connection);

// The same rows read with raw SQLite calls into the same kind of values.
void BM_Read10k_RawSqlite(benchmark::State& state) {
  const bool check_nulls = state.range(0) != 0;
  sqlite3* db = nullptr;
  // A second, read-only handle on the fixture's database file, so this read bypasses
  // db::Connection entirely.
  sqlite3_open_v2(fixture().database.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  // Prepared once, outside the timed loop; the quoted name is how the schema-qualified table
  // appears to SQLite when addressed directly.
  sqlite3_prepare_v2(
      db,
      "SELECT ID_LOTE_ENTRADA, NUMERO_CAIXA, PESO, DATA_PRODUCAO, SEQUENCIAL_PRODUTO,"
      " ID_PALLET FROM \"zenda_pcp.lote_bench\"",
      -1, &st, nullptr);
  // One six-slot row is reused for every step, so only its values are rebuilt.
  std::vector<db::Value> row(6);
  for (auto _ : state) {
    std::int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Every column may hold NULL, so a correct reader asks before reading;
      // Arg(0) skips the question to show the floor.
      const auto null = [&](int i) {
        return check_nulls && sqlite3_column_type(st, i) == SQLITE_NULL;
      };
      row[0] = null(0) ? db::Value() : db::Value(std::int64_t{sqlite3_column_int64(st, 0)});
      row[1] =
          null(1) ? db::Value()
                  : db::Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                          static_cast<std::size_t>(sqlite3_column_bytes(st, 1))));
      row[2] = null(2) ? db::Value() : db::Value(sqlite3_column_double(st, 2));
      // DATA_PRODUCAO comes back as a REAL and is wrapped directly in db::DateTime.
      row[3] = null(3) ? db::Value() : db::Value(db::DateTime{sqlite3_column_double(st, 3)});
      row[4] = null(4) ? db::Value() : db::Value(std::int64_t{sqlite3_column_int64(st, 4)});
      row[5] = null(5) ? db::Value() : db::Value(std::int64_t{sqlite3_column_int64(st, 5)});
      benchmark::DoNotOptimize(row.data());
      ++rows;
    }
    // Rewinds the prepared statement so the next iteration reads all 10,000 rows again from the
    // first.
    sqlite3_reset(st);
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Read10k_RawSqlite)->Arg(1)->Arg(0);

// One REAL read as a decimal, per value: Arg(0) weights as the plant writes
// them (12.345 kg), Arg(1) sums computed in binary, a third of them with
// noise past 15 digits (0.9 + 0.05 * i + 0.1).
void BM_RealDecimal(benchmark::State& state) {
  std::vector<double> values;
  // Arg(0) runs from 12.345 to 137.22 in steps of 0.125; Arg(1) runs nominally from 1.0 to 50.95
  // in steps of 0.05, with binary rounding left in the sums.
  for (int i = 0; i < 1000; ++i)
    values.push_back(state.range(0) ? 0.9 + 0.05 * i + 0.1 : 12.345 + 0.125 * i);
  for (auto _ : state)
    for (double d : values) benchmark::DoNotOptimize(db::sqlite::real_decimal(d));
  // Each of the 1,000 conversions counts as one item, so the report gives a per-value rate.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RealDecimal)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
