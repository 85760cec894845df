// Cost of the delta application frame: a delta list of 1,000 modified queue
// rows, as a terminal posts it (JSON text, encoded change set), applied through
// the frame against the demo database, next to the same 1,000 UPDATEs written
// by hand on the driver and on raw SQLite calls, each in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "frame/change_applier.h"
#include "frame/delta_application.h"
#include "frame/module_connection.h"
#include "frame/table_list_codec.h"
#include "services/demo_database.h"
#include "services/general/t_marvane_queries.h"
#include "tests/support/test_database.h"

namespace {

constexpr int kRows = 1000;
constexpr const char* kAlias = "DEMO";

struct Fixture {
  test_support::DemoDatabase demo;
  const std::string& path = demo.path();
  frame::SessionData session;
  frame::ServerSettings settings;
  std::string body;  // the delta list as the terminal posts it

  Fixture() {
    settings.databases.aliases[kAlias] = path;
    session.set("database", kAlias);
    session.set("username", services::kDemoUser);
    session.set("password", services::kDemoPassword);
    frame::ModuleConnection connection(session, settings);
    connection->execute(
        "INSERT INTO zenda.notificacao (ID_NOTIFICACAO, ASSUNTO, ENVIADO, TENTATIVA) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "SELECT 100000 + i, 'Aviso ' || i, 0, 0 FROM n");

    // The sender's retry: every row gets a new attempt count and error text.
    frame::Query query(services::marvane::tNotificacao, connection);
    query.add_condition("where ID_NOTIFICACAO > 100000 order by ID_NOTIFICACAO");
    query.open();
    frame::Table table = query.table();
    table.name = "tNotificacao";
    const int tentativa = table.field_index("TENTATIVA");
    const int erro = table.field_index("MSG_ERRO");
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      frame::Row& row = table.rows[r];
      row.original = row.current;
      row.current[static_cast<std::size_t>(tentativa)] = db::Value(1);
      row.current[static_cast<std::size_t>(erro)] = db::Value("Servidor de e-mail fora do ar");
      row.state = frame::RowState::Modified;
      table.changes.push_back(r);
    }
    body = frame::delta_list_to_json({{"tNotificacao", std::move(table)}}, 1).dump();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_DeltaList1000_Frame(benchmark::State& state) {
  Fixture& f = fixture();
  frame::ModuleConnection connection(f.session, f.settings);
  const std::vector<frame::DeltaEntry> accepted = {
      {.name = "tNotificacao", .query = &services::marvane::tNotificacao}};
  for (auto _ : state) {
    frame::CallContext call(f.session, f.settings);
    const frame::Argument list(
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(f.body)));
    frame::apply_delta_list(connection, list, accepted, {}, call);
    if (call.status() != 0) state.SkipWithError(call.reason().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DeltaList1000_Frame)->Unit(benchmark::kMillisecond);

// The two halves of the above: reading the posted list into tables, and
// writing the decoded change set through the query's definition.
void BM_DeltaList1000_DecodeOnly(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        frame::table_list_from_json(nlohmann::ordered_json::parse(f.body), {}));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DeltaList1000_DecodeOnly)->Unit(benchmark::kMillisecond);

// Of the decoding, what the request body itself costs to parse (the list
// object holding the encoded change set as one long string).
void BM_DeltaList1000_BodyParseOnly(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(f.body));
  state.counters["body_bytes"] = static_cast<double>(f.body.size());
}
BENCHMARK(BM_DeltaList1000_BodyParseOnly)->Unit(benchmark::kMillisecond);

void BM_ChangeSet1000_ApplyOnly(benchmark::State& state) {
  Fixture& f = fixture();
  frame::ModuleConnection connection(f.session, f.settings);
  const frame::TableList list =
      frame::table_list_from_json(nlohmann::ordered_json::parse(f.body), {});
  for (auto _ : state) {
    connection->start_transaction();
    const frame::ChangeApplier applier(connection.get(), services::marvane::tNotificacao);
    applier.validate(list.front().table);
    if (!applier.apply(list.front().table).empty()) state.SkipWithError("a row failed");
    connection->commit();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ChangeSet1000_ApplyOnly)->Unit(benchmark::kMillisecond);

void BM_Update1000_Driver(benchmark::State& state) {
  Fixture& f = fixture();
  frame::ModuleConnection connection(f.session, f.settings);
  for (auto _ : state) {
    connection->start_transaction();
    for (int i = 1; i <= kRows; ++i)
      connection->execute(
          "UPDATE zenda.notificacao SET TENTATIVA = :T, MSG_ERRO = :M WHERE ID_NOTIFICACAO = :ID",
          {{"T", db::Value(1)},
           {"M", db::Value("Servidor de e-mail fora do ar")},
           {"ID", db::Value(std::int64_t{100000 + i})}});
    connection->commit();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Update1000_Driver)->Unit(benchmark::kMillisecond);

void BM_Update1000_RawSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(fixture().path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE \"zenda.notificacao\" SET TENTATIVA = ?1, MSG_ERRO = ?2 "
                     "WHERE ID_NOTIFICACAO = ?3",
                     -1, &st, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= kRows; ++i) {
      sqlite3_bind_int64(st, 1, 1);
      sqlite3_bind_text(st, 2, "Servidor de e-mail fora do ar", -1, SQLITE_STATIC);
      sqlite3_bind_int64(st, 3, 100000 + i);
      if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
      sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Update1000_RawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
