// A box label read (TEstoque.GetEtiquetaProduto's statement) and the box
// locator against a plant-sized stock: first each statement as the SQLite
// driver runs it with SQLite's query plan (a label finds its lots through the
// box-number index, its history through the lot keys, never by a scan), then
// the label statement's cost through a module connection, and the whole call
// with its answer encoded (what the server spends on one read, without HTTP).
// The database comes from bench/estoque_label.sh (TARVOS_BENCH_DB, user DEMO).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_database.h"
#include "db/sqlite/oracle_dialect.h"
#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/result_encoder.h"
#include "frame/session_data.h"
#include "frame/settings.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace {

struct Fixture : bench::DemoConnection {
  using DemoConnection::DemoConnection;
};

Fixture& fixture() {
  static Fixture f(bench::from_script("TARVOS_BENCH_DB", "bench/estoque_label.sh"));
  return f;
}

// The box of the middle of the grown stock.
const char* const kBox = "000150000";

void prepare_label(frame::Query& q) {
  q.close();
  q.set_param("NUMERO_CAIXA", db::Value(kBox));
  q.add_condition(" ORDER BY NVL(l.expedido, 0), NVL(l.cancelado, 0), l.id_lote_entrada DESC");
}

void print_plan(const char* title, const frame::Query& q, const db::Params& params) {
  bench::print_plan(fixture().connection->get(), title, q.statement(), params);
}

void print_plans() {
  Fixture& f = fixture();
  frame::Query label(services::estoque::tEtiquetaProduto, *f.connection);
  prepare_label(label);
  print_plan("tEtiquetaProduto", label, {{"NUMERO_CAIXA", db::Value(kBox)}});
  frame::Query locator(services::estoque::tLocalizaCaixa, *f.connection);
  print_plan("tLocalizaCaixa", locator,
             {{"NUMERO_CAIXA", db::Value(kBox)}, {"ID_PALLET", db::Value(63001)}});
  const db::ResultSet n = f.connection->get().query("SELECT COUNT(*) FROM zenda_pcp.lote_entrada");
  std::printf("-- stock lots in the table: %s\n\n", n.rows.at(0).at(0).as_text().c_str());
}

void BM_EtiquetaProdutoStatement(benchmark::State& state) {
  Fixture& f = fixture();
  frame::Query q(services::estoque::tEtiquetaProduto, *f.connection);
  for (auto _ : state) {
    prepare_label(q);
    q.open();
    if (q.table().rows.empty()) state.SkipWithError("the box has no lot");
  }
}
BENCHMARK(BM_EtiquetaProdutoStatement)->Unit(benchmark::kMicrosecond);

// The whole call as the dispatcher makes it, without HTTP: the module's
// queries brought back, the method, its answer encoded and written as text.
void BM_EtiquetaProdutoAnswer(benchmark::State& state) {
  Fixture& f = fixture();
  frame::ModuleContext context{f.session, f.settings};
  services::TEstoque module(context);
  std::size_t bytes = 0;
  for (auto _ : state) {
    module.begin_call();
    const frame::Result result(module.GetEtiquetaProduto("01000150000200101000", ""));
    const std::string body = frame::encode_answer(result);
    bytes = body.size();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EtiquetaProdutoAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  print_plans();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
