// Resident memory of ApplyChanges on large change sets: a delta list of
// 1,000, 10,000 or 100,000 new or modified queue rows, alone or next to two entries of the
// same size under names the module ignores, applied through the delta frame
// against the demo database as a terminal posts it. Counters: the posted body,
// the inflated table document, the peak resident memory the call added
// (Linux: VmHWM after resetting it), its ratio to the inflated document, and
// what stays resident after the call. One iteration per case: each inserts
// its rows under a fresh id range.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <malloc.h>

#include <fstream>
#include <string>

#include "frame/base64.h"
#include "frame/delta_application.h"
#include "frame/module_connection.h"
#include "frame/table_list_codec.h"
#include "frame/zlib_stream.h"
#include "services/demo_database.h"
#include "services/general/t_marvane_queries.h"
#include "tests/support/test_database.h"

namespace {

constexpr const char* kAlias = "DEMO";

// kB of a /proc/self/status line ("VmHWM:", "VmRSS:").
double status_mib(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}

// Starts a new peak: the high-water mark drops to the current resident size.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct Fixture {
  test_support::DemoDatabase demo;
  frame::SessionData session;
  frame::ServerSettings settings;
  Fixture() {
    settings.databases.aliases[kAlias] = demo.path();
    session.set("database", kAlias);
    session.set("username", services::kDemoUser);
    session.set("password", services::kDemoPassword);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// New queue rows as a terminal's change set.
frame::Table new_rows(frame::ModuleConnection& connection, int rows, std::int64_t first_id) {
  frame::Query query(services::marvane::tNotificacao, connection);
  query.add_condition("where 1 = 0");
  query.open();
  frame::Table table = query.table();
  table.name = "tNotificacao";
  auto at = [&](const char* name) { return static_cast<std::size_t>(table.field_index(name)); };
  for (int i = 0; i < rows; ++i) {
    frame::Row row;
    row.state = frame::RowState::Inserted;
    row.current.resize(table.fields.size());
    row.current[at("ID_NOTIFICACAO")] = db::Value(first_id + i);
    row.current[at("DATA_CRIACAO")] = db::Value(db::DateTime::from_parts(2026, 12, 14, 6, 30));
    row.current[at("USUARIO_CRIACAO")] = db::Value("DEMO");
    row.current[at("TIPO")] = db::Value("E");
    row.current[at("ASSUNTO")] = db::Value("Aviso " + std::to_string(i));
    row.current[at("MENSAGEM")] =
        db::Value("Carcaca " + std::to_string(first_id + i) + " na camara 3");
    row.current[at("ENVIADO")] = db::Value(0);
    row.current[at("TENTATIVA")] = db::Value(0);
    table.rows.push_back(std::move(row));
    table.changes.push_back(table.rows.size() - 1);
  }
  return table;
}

// Queue rows stored in the database, then the terminal's change set over
// them: every row modified (new attempt count and error text), carrying its
// original values as a change set does.
frame::Table modified_rows(frame::ModuleConnection& connection, int rows, std::int64_t first_id) {
  const std::string first = std::to_string(first_id);
  connection->execute(
      "INSERT INTO zenda.notificacao (ID_NOTIFICACAO, USUARIO_CRIACAO, TIPO, ASSUNTO, MENSAGEM, "
      "ENVIADO, TENTATIVA) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
      "< " +
      std::to_string(rows) + ") SELECT " + first +
      " + i, 'DEMO', 'E', 'Aviso ' || i, "
      "'Carcaca ' || i || ' na camara 3', 0, 0 FROM n");
  frame::Query query(services::marvane::tNotificacao, connection);
  query.add_condition("where ID_NOTIFICACAO > " + first + " and ID_NOTIFICACAO <= " +
                      std::to_string(first_id + rows) + " order by ID_NOTIFICACAO");
  query.open();
  frame::Table table = query.table();
  table.name = "tNotificacao";
  const auto tentativa = static_cast<std::size_t>(table.field_index("TENTATIVA"));
  const auto erro = static_cast<std::size_t>(table.field_index("MSG_ERRO"));
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    frame::Row& row = table.rows[r];
    row.original = row.current;
    row.current[tentativa] = db::Value(1);
    row.current[erro] = db::Value("Servidor de e-mail fora do ar");
    row.state = frame::RowState::Modified;
    table.changes.push_back(r);
  }
  return table;
}

void BM_ChangeSetMemory(benchmark::State& state) {
  Fixture& f = fixture();
  const int rows = static_cast<int>(state.range(0));
  const bool with_ignored = state.range(1) != 0;
  const bool modified = state.range(2) != 0;
  const std::int64_t first_id =
      (with_ignored ? 5'000'000 : 1'000'000) + (modified ? 10'000'000 : 0) + 2 * rows;

  std::string body;
  std::size_t inflated = 0;
  {
    frame::ModuleConnection connection(f.session, f.settings);
    frame::TableList list;
    list.push_back({"tNotificacao", modified ? modified_rows(connection, rows, first_id)
                                             : new_rows(connection, rows, first_id)});
    if (with_ignored) {
      // The same change set again under names the module does not accept.
      list.push_back({"tIgnorada1", list.front().table});
      list.push_back({"tIgnorada2", list.front().table});
    }
    inflated = frame::table_document_text(list.front().table).size();
    body = frame::delta_list_to_json(list, 1).dump();
  }
  const std::vector<frame::DeltaEntry> accepted = {
      {.name = "tNotificacao", .query = &services::marvane::tNotificacao}};

  frame::ModuleConnection connection(f.session, f.settings);
  connection.get();
  // Freed memory of the set-up back to the system, so that the peak counts
  // what the call itself takes.
  malloc_trim(0);
  const double before = status_mib("VmRSS:");
  reset_peak();
  for (auto _ : state) {
    frame::CallContext call(f.session, f.settings);
    const frame::Argument list(
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(body)));
    frame::apply_delta_list(connection, list, accepted, {}, call);
    if (call.status() != 0) state.SkipWithError(call.reason().c_str());
  }
  const double peak = status_mib("VmHWM:");
  const double inflated_mib = static_cast<double>(inflated) / (1024.0 * 1024.0);
  state.counters["body_MiB"] = static_cast<double>(body.size()) / (1024.0 * 1024.0);
  state.counters["inflated_MiB"] = inflated_mib;
  state.counters["peak_added_MiB"] = peak - before;
  state.counters["peak_per_inflated"] = (peak - before) / inflated_mib;
  state.counters["kept_after_MiB"] = status_mib("VmRSS:") - before;
}
BENCHMARK(BM_ChangeSetMemory)
    ->ArgsProduct({{1'000, 10'000, 100'000}, {0, 1}, {0, 1}})
    ->ArgNames({"rows", "ignored", "modified"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
