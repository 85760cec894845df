// The badge read's statement (qRegistroAbate with the badge condition of
// GetCracha) against a plant-sized carcass table: first the statement as the
// SQLite driver runs it and SQLite's query plan for it (a badge read must
// search the day's carcasses of the company through the badge index, never
// scan the table), then its cost through a module connection.
// The database comes from bench/badge_read.sh (TARVOS_BENCH_DB, user DEMO).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/sqlite/oracle_dialect.h"
#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/regional.h"
#include "frame/session_data.h"
#include "frame/settings.h"
#include "services/slaughter/t_abate_queries.h"

namespace {

struct Fixture {
  frame::SessionData session;
  frame::ServerSettings settings;
  std::unique_ptr<frame::ModuleConnection> connection;
  db::DateTime today;

  explicit Fixture(const std::string& path) {
    settings.databases.aliases["DEMO"] = path;
    session.set("database", "DEMO");
    session.set("username", "DEMO");
    session.set("password", "demo");
    connection = std::make_unique<frame::ModuleConnection>(session, settings);
    const db::ResultSet rs =
        connection->get().query("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL");
    today = *frame::parse_datetime(rs.rows.at(0).at(0).as_text(), settings.regional);
  }
  // The query as GetCracha prepares it for company 1, today and a badge number.
  void prepare(frame::Query& q, const std::string& cracha) const {
    q.close();
    q.add_condition(services::abate::kCrachaCondition);
    q.set_param("codigo_empresa", db::Value(1));
    q.set_param("data_abate", db::Value(today));
    q.set_param("cracha", db::Value(cracha));
  }
};

Fixture& fixture() {
  static Fixture f([] {
    const char* path = std::getenv("TARVOS_BENCH_DB");
    if (path == nullptr || *path == '\0') {
      std::fprintf(stderr, "TARVOS_BENCH_DB must name the database (see bench/badge_read.sh)\n");
      std::exit(2);
    }
    return std::string(path);
  }());
  return f;
}

void print_plan() {
  Fixture& f = fixture();
  frame::Query q(services::abate::qRegistroAbate, *f.connection);
  f.prepare(q, "13");
  db::sqlite::Catalog catalog;
  catalog.schemas = db::sqlite::Catalog::plant_schemas();
  const std::string oracle = q.statement();
  std::printf("-- GetCracha statement as the SQLite driver runs it:\n%s\n\n",
              db::sqlite::translate(oracle, catalog, "DEMO").sql.c_str());
  const db::ResultSet plan =
      f.connection->get().query("EXPLAIN QUERY PLAN " + oracle, {{"codigo_empresa", db::Value(1)},
                                                                 {"data_abate", db::Value(f.today)},
                                                                 {"cracha", db::Value("13")}});
  std::printf("-- EXPLAIN QUERY PLAN:\n");
  const int detail = plan.column_index("detail");
  for (const auto& row : plan.rows) std::printf("%s\n", row.at(detail).as_text().c_str());
  const db::ResultSet n =
      f.connection->get().query("SELECT COUNT(*) FROM zenda_pec.registro_abate");
  std::printf("-- carcasses in the table: %s\n\n", n.rows.at(0).at(0).as_text().c_str());
}

// One badge read of today's carcass 13 among every carcass of the table.
void BM_GetCrachaStatement(benchmark::State& state) {
  Fixture& f = fixture();
  frame::Query q(services::abate::qRegistroAbate, *f.connection);
  for (auto _ : state) {
    f.prepare(q, "13");
    q.open();
    if (q.table().rows.size() != 1) state.SkipWithError("badge 13 not found once");
  }
}
BENCHMARK(BM_GetCrachaStatement)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  print_plan();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
