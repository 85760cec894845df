// The demo traceability label (template 610) against a plant-sized carcass
// table: its statement as the SQLite driver runs it with SQLite's query plan
// (the carcass must be found through the badge index, never by a scan), then
// the template read, the query and the merge of both halves through a module
// connection. The database comes from bench/badge_read.sh (TARVOS_BENCH_DB).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_database.h"
#include "db/sqlite/oracle_dialect.h"
#include "frame/labels.h"
#include "frame/module_connection.h"
#include "frame/regional.h"
#include "frame/session_data.h"
#include "frame/settings.h"

namespace {

constexpr std::int64_t kTemplate = 610;

struct Fixture : bench::DemoConnection {
  db::DateTime today;
  std::string badge;  // carcass 13 of today: four digits and ddmmyyyy

  explicit Fixture(const std::string& path) : DemoConnection(path) {
    const db::ResultSet rs =
        connection->get().query("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL");
    const std::string day = rs.rows.at(0).at(0).as_text();
    today = *frame::parse_date(day, settings.regional);
    badge = "0013" + day.substr(0, 2) + day.substr(3, 2) + day.substr(6);
  }
  frame::LabelQuery bound(const frame::LabelTemplate& layout) const {
    frame::LabelQuery data(layout.sql);
    data.bind("cracha", db::Value(badge));
    data.bind("empresa", db::Value(1));
    data.bind("data_abate", db::Value(today));
    data.bind("banda", db::Value("AB"));
    return data;
  }
};

Fixture& fixture() {
  static Fixture f(bench::from_script("TARVOS_BENCH_DB", "bench/badge_read.sh"));
  return f;
}

void print_plan() {
  Fixture& f = fixture();
  const auto layout =
      frame::read_label_template(f.connection->get(), kTemplate, frame::TemplateColumns::Body);
  if (!layout) {
    std::fprintf(stderr, "no template %lld in the database\n", static_cast<long long>(kTemplate));
    std::exit(2);
  }
  bench::print_plan(f.connection->get(), "Template " + std::to_string(kTemplate) + " statement",
                    layout->sql,
                    {{"cracha", db::Value(f.badge)},
                     {"empresa", db::Value(1)},
                     {"data_abate", db::Value(f.today)},
                     {"banda", db::Value("AB")}});
}

// Template read, data query and merge of carcass 13's two halves.
void BM_TraceabilityLabel(benchmark::State& state) {
  Fixture& f = fixture();
  db::Connection& db = f.connection->get();
  for (auto _ : state) {
    const auto layout = frame::read_label_template(db, kTemplate, frame::TemplateColumns::Body);
    const auto labels = frame::merge_template(db, *layout, f.bound(*layout),
                                              frame::LabelRows::EachRow, f.settings.regional);
    if (labels.size() != 2) state.SkipWithError("carcass 13 has not two halves");
  }
}
BENCHMARK(BM_TraceabilityLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  print_plan();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
