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

#include "bench/bench_database.h"
#include "db/sqlite/oracle_dialect.h"
#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/regional.h"
#include "frame/session_data.h"
#include "frame/settings.h"
#include "services/slaughter/t_abate_queries.h"

namespace {

struct Fixture : bench::DemoConnection {
  db::DateTime today;

  explicit Fixture(const std::string& path) : DemoConnection(path) {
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
  static Fixture f(bench::from_script("TARVOS_BENCH_DB", "bench/badge_read.sh"));
  return f;
}

void print_plan() {
  Fixture& f = fixture();
  frame::Query q(services::abate::qRegistroAbate, *f.connection);
  f.prepare(q, "13");
  bench::print_plan(f.connection->get(), "GetCracha statement", q.statement(),
                    {{"codigo_empresa", db::Value(1)},
                     {"data_abate", db::Value(f.today)},
                     {"cracha", db::Value("13")}});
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
