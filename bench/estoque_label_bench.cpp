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

#include "db/sqlite/oracle_dialect.h"
#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/result_encoder.h"
#include "frame/session_data.h"
#include "frame/settings.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace {

struct Fixture {
  frame::SessionData session;
  frame::ServerSettings settings;
  std::unique_ptr<frame::ModuleConnection> connection;

  explicit Fixture(const std::string& path) {
    settings.databases.aliases["DEMO"] = path;
    session.set("database", "DEMO");
    session.set("username", "DEMO");
    session.set("password", "demo");
    connection = std::make_unique<frame::ModuleConnection>(session, settings);
  }
};

Fixture& fixture() {
  static Fixture f([] {
    const char* path = std::getenv("TARVOS_BENCH_DB");
    if (path == nullptr || *path == '\0') {
      std::fprintf(stderr, "TARVOS_BENCH_DB must name the database (see bench/estoque_label.sh)\n");
      std::exit(2);
    }
    return std::string(path);
  }());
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
  Fixture& f = fixture();
  db::sqlite::Catalog catalog;
  catalog.schemas = db::sqlite::Catalog::plant_schemas();
  const std::string oracle = q.statement();
  std::printf("-- %s as the SQLite driver runs it:\n%s\n\n", title,
              db::sqlite::translate(oracle, catalog, "DEMO").sql.c_str());
  const db::ResultSet plan = f.connection->get().query("EXPLAIN QUERY PLAN " + oracle, params);
  std::printf("-- EXPLAIN QUERY PLAN:\n");
  const int detail = plan.column_index("detail");
  for (const auto& row : plan.rows) std::printf("%s\n", row.at(detail).as_text().c_str());
  std::printf("\n");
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
    nlohmann::ordered_json envelope;
    envelope["result"] = frame::encode_result(result);
    const std::string body = envelope.dump();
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
