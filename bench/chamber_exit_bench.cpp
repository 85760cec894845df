// The chamber door's statements against plant-sized chamber tables: first the
// quarter-label lookup (qEtiquetaAbate) and the plan list (qPlanoCamara) as
// the SQLite driver runs them, with SQLite's query plans (neither may scan the
// carcass, entry or exit tables), then the label lookup's cost through a
// module connection. The database comes from bench/chamber_exit.sh
// (TARVOS_BENCH_DB, user DEMO; TARVOS_BENCH_LABEL names a half without exit).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_database.h"
#include "db/sqlite/oracle_dialect.h"
#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/session_data.h"
#include "frame/settings.h"
#include "services/slaughter/t_abate_queries.h"

namespace {

std::string env(const char* name) {
  return bench::from_script(name, "bench/chamber_exit.sh");
}

struct Fixture : bench::DemoConnection {
  std::string label = env("TARVOS_BENCH_LABEL");

  Fixture() : DemoConnection(env("TARVOS_BENCH_DB")) {}
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

const frame::QueryDef& statement(const char* name) {
  const frame::QueryDef* def = services::abate::queries().find(name);
  if (def == nullptr) {
    std::fprintf(stderr, "no statement %s in TAbate\n", name);
    std::exit(2);
  }
  return *def;
}

void print_plan(frame::Query& q, const db::Params& params) {
  bench::print_plan(fixture().connection->get(), q.name(), q.statement(), params);
}

void print_plans() {
  Fixture& f = fixture();
  frame::Query label(statement("qEtiquetaAbate"), *f.connection);
  print_plan(label, {{"codbar", db::Value(f.label)}});
  frame::Query plans(statement("qPlanoCamara"), *f.connection);
  // The widest situation: closed plans, and plans opened today.
  plans.set_macro("situacao",
                  " and ( (h.data_fechamento_camara is not null and h.data_abertura_camara is "
                  "null) or (trunc(h.data_abertura_camara) = trunc(sysdate)) )");
  print_plan(plans, {{"id_linha_producao", db::Value(1)}});
  for (const char* table : {"zenda_pec.registro_abate", "zenda_pec.registro_entrada_camara",
                            "zenda_pec.historico_abertura_camara_item"}) {
    const db::ResultSet n = f.connection->get().query(std::string("SELECT COUNT(*) FROM ") + table);
    std::printf("-- rows in %s: %s\n", table, n.rows.at(0).at(0).as_text().c_str());
  }
  std::printf("\n");
}

void BM_EtiquetaAbate(benchmark::State& state) {
  Fixture& f = fixture();
  frame::Query q(statement("qEtiquetaAbate"), *f.connection);
  for (auto _ : state) {
    q.close();
    q.set_param("codbar", db::Value(f.label));
    q.open();
    if (q.empty()) state.SkipWithError("the label finds no carcass");
    benchmark::DoNotOptimize(q.table());
  }
}
BENCHMARK(BM_EtiquetaAbate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  print_plans();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
