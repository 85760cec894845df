// Label reads of announced transfer boxes at the receiving dock (one
// "tItemRecebimento" row through TExpedicao.ApplyChanges over HTTP) against
// the plant-sized dock of bench/dock_read.sh (TARVOS_BENCH_DB, user DEMO).
//
//   dock_read_bench bodies FILE FIRST COUNT   writes one request body per line
//                                             for the boxes FIRST.. (for wrk)
//   dock_read_bench [benchmark flags]         posts two reads and prints every
//                                             statement they ran as SQLite ran it
//                                             with its query plan (and those of
//                                             the triggers fired); posts reads
//                                             one after another, then from
//                                             sixteen terminals at once, and
//                                             prints what each statement cost
//                                             and how long the write turn was
//                                             held.
//
// The statements are seen through SQLite itself (a trace set on every
// connection the process opens), so nothing the posting runs is left out.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/test_server.h"

namespace {

using db::Value;

// The announced boxes of the grown dock (bench/dock_read.sh): box i is
// "<70000000 + i, 10 digits>02" on announced pallet 1,100,000 + i / 12 of
// invoice 65001/1 (receiving order 65001); its receiving item takes id
// 9,000,000 + i.
std::string box_digits(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%010d", 70000000 + i);
  return b;
}

frame::Table read_of(int i) {
  const std::vector<std::pair<const char*, Value>> values = {
      {"CODBAR", Value("0000" + box_digits(i) + "02" + std::string(24, '0'))},
      {"ID_ITEM_RECEPCAO_PRODUTO", Value(std::int64_t(9000000 + i))},
      {"ID_RECEPCAO_PRODUTO", Value(std::int64_t(65001))},
      {"CODIGO_EMPRESA", Value(std::int64_t(1))},
      {"TIPO_RECEPCAO", Value("E")},
      {"FORMA_ENTRADA", Value("L")},
      {"NUMERO_NOTA_ENTRADA", Value(std::int64_t(65001))},
      {"USUARIO", Value("DEMO")},
      {"NOME_TERMINAL", Value("DOCA01")},
      {"DATA_RECEPCIONADA", Value(db::DateTime::now().date_only())},
      {"ID_DESTINO_RECEPCAO_PRODUTO", Value(std::int64_t(65001))},
      {"CODIGO_ALMOXARIFADO", Value(std::int64_t(20))},
      {"ID_PALLET", Value(std::int64_t(1100000 + i / 12))},
      {"SEQUENCIAL_PRODUTO", Value(std::int64_t(0))},
      {"SEQUENCIAL_PRODUTO_ORIGEM", Value(std::int64_t(0))},
      {"SEQUENCIAL_PRODUTO_INFORMADO", Value(std::int64_t(0))},
      {"POSSUI_COMPOSICAO", Value(std::int64_t(0))},
      {"TIPO_ESTOQUE", Value("E")},
      {"ID_TABELA_PCP", Value(std::int64_t(0))},
      {"QTDE_VOLUME", Value(std::int64_t(0))},
  };
  frame::Table t;
  t.name = "tItemRecebimento";
  frame::Row row;
  row.state = frame::RowState::Inserted;
  for (const auto& [name, value] : values) {
    t.fields.push_back({.name = name, .type = value.type()});
    row.current.push_back(value);
  }
  t.rows.push_back(std::move(row));
  t.changes = {0};
  return t;
}

std::string body_of(int i) {
  return frame::delta_list_to_json({{"tItemRecebimento", read_of(i)}}, 1).dump();
}

// --- what SQLite runs ----------------------------------------------------------------

struct Statement {
  std::string sql;  // as SQLite runs it; a trigger shows as "-- TRIGGER name"
  sqlite3* db = nullptr;
  long runs = 0;
  std::int64_t nanoseconds = 0;
  std::int64_t longest = 0;
};

struct Trace {
  std::mutex mutex;
  bool on = false;
  std::vector<Statement> statements;  // in the order first run
  std::map<std::string, std::size_t> index;
  // When each running statement started (SQLite's own profile counts whole
  // milliseconds).
  std::map<sqlite3_stmt*, std::chrono::steady_clock::time_point> started;
  // The write turn: from BEGIN IMMEDIATE to the end of COMMIT.
  std::chrono::steady_clock::time_point turn_started;
  long turns = 0;
  std::int64_t turn_nanoseconds = 0;

  Statement& of(const std::string& sql, sqlite3* db) {
    auto [it, added] = index.try_emplace(sql, statements.size());
    if (added) statements.push_back({.sql = sql, .db = db});
    return statements[it->second];
  }
  void start() {
    std::lock_guard lock(mutex);
    statements.clear();
    index.clear();
    started.clear();
    turns = 0;
    turn_nanoseconds = 0;
    on = true;
  }
  void stop() {
    std::lock_guard lock(mutex);
    on = false;
  }
} trace;

int on_trace(unsigned type, void*, void* p, void* x) {
  std::lock_guard lock(trace.mutex);
  if (!trace.on) return 0;
  auto* stmt = static_cast<sqlite3_stmt*>(p);
  if (type == SQLITE_TRACE_STMT) {
    const char* text = static_cast<const char*>(x);
    const bool trigger = text != nullptr && text[0] == '-' && text[1] == '-';
    const char* sql = trigger ? text : sqlite3_sql(stmt);
    if (sql != nullptr) ++trace.of(sql, sqlite3_db_handle(stmt)).runs;
    if (!trigger) trace.started[stmt] = std::chrono::steady_clock::now();
    if (sql != nullptr && std::strcmp(sql, "BEGIN IMMEDIATE") == 0)
      trace.turn_started = trace.started[stmt];
  } else if (type == SQLITE_TRACE_PROFILE) {
    const auto start = trace.started.find(stmt);
    if (start == trace.started.end()) return 0;
    const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now() - start->second)
                                .count();
    trace.started.erase(start);
    const char* text = sqlite3_sql(stmt);
    if (text != nullptr && std::strcmp(text, "COMMIT") == 0) {
      ++trace.turns;
      trace.turn_nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - trace.turn_started)
                                    .count();
    }
    if (const char* sql = sqlite3_sql(stmt)) {
      Statement& s = trace.of(sql, sqlite3_db_handle(stmt));
      s.nanoseconds += ns;
      s.longest = std::max(s.longest, ns);
    }
  }
  return 0;
}

int trace_connection(sqlite3* db, const char**, const void*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, on_trace, nullptr);
  return SQLITE_OK;
}

// Rows of a table, to tell a scan of a large table from a small one.
std::int64_t rows_of(sqlite3* db, const std::string& table) {
  sqlite3_stmt* st = nullptr;
  const std::string sql = "SELECT COUNT(*) FROM \"" + table + "\"";
  std::int64_t n = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

// The plant table each alias of a statement stands for ("zenda_pcp.lote_entrada" L2).
std::map<std::string, std::string> aliases_of(const std::string& sql) {
  static const std::regex aliased(R"re("(\w+\.\w+)"(?: AS)? (\w+))re");
  std::map<std::string, std::string> out;
  for (std::sregex_iterator it(sql.begin(), sql.end(), aliased), end; it != end; ++it)
    out[(*it)[2].str()] = (*it)[1].str();
  return out;
}

// SQLite's plan as an indented tree; every scan of a plant table says how
// many rows the table has, and one of more than 10,000 rows is marked.
int print_plan(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const std::string eqp = "EXPLAIN QUERY PLAN " + sql;
  if (sqlite3_prepare_v2(db, eqp.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::printf("   (no plan: %s)\n", sqlite3_errmsg(db));
    return 0;
  }
  int large_scans = 0;
  std::map<int, int> depth;
  static const std::regex scan(R"(^SCAN ([^ ]+)(?: AS \w+)?( USING .*)?$)");
  const std::map<std::string, std::string> aliases = aliases_of(sql);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int id = sqlite3_column_int(st, 0);
    const int parent = sqlite3_column_int(st, 1);
    const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    depth[id] = depth.count(parent) ? depth[parent] + 1 : 0;
    std::string mark;
    std::smatch m;
    if (std::regex_match(detail, m, scan)) {
      const auto alias = aliases.find(m[1].str());
      const std::string table = alias != aliases.end() ? alias->second : m[1].str();
      if (table.find('.') != std::string::npos) {
        const std::int64_t n = rows_of(db, table);
        mark = "   (" + table + ": " + std::to_string(n) + " rows)";
        if (n > 10000) {
          mark += " <== SCAN OF A LARGE TABLE";
          ++large_scans;
        }
      }
    }
    std::printf("   %s%s%s\n", std::string(2 * depth[id], ' ').c_str(), detail.c_str(),
                mark.c_str());
  }
  sqlite3_finalize(st);
  return large_scans;
}

// The statements of a trigger's body with NEW./OLD. values as parameters.
std::vector<std::string> trigger_statements(sqlite3* db, const std::string& name) {
  sqlite3_stmt* st = nullptr;
  std::string body;
  if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?",
                         -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW)
      body = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  static const std::regex begin(R"(\bBEGIN\b)", std::regex::icase);
  static const std::regex end(R"(\bEND\s*;?\s*$)", std::regex::icase);
  static const std::regex row_value(R"(\b(NEW|OLD)\.("[^"]+"|\w+))", std::regex::icase);
  std::smatch m;
  if (!std::regex_search(body, m, begin)) return {};
  body = std::regex_replace(m.suffix().str(), end, "");
  body = std::regex_replace(body, row_value, "?");
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = body.find(';', from)) != std::string::npos; from = at + 1)
    out.push_back(body.substr(from, at - from));
  return out;
}

// --- the server ------------------------------------------------------------------------

std::string database_path() {
  const char* path = std::getenv("TARVOS_BENCH_DB");
  if (path == nullptr || *path == '\0') {
    std::fprintf(stderr, "TARVOS_BENCH_DB must name the database (see bench/dock_read.sh)\n");
    std::exit(2);
  }
  return path;
}

// A dock terminal: its own keep-alive connection and session.
struct Terminal {
  std::unique_ptr<httplib::Client> client;
  httplib::Headers session;

  explicit Terminal(const test_support::TestServer& server)
      : client(server.client("DEMO", "demo")) {
    // Headers and body leave in one go (no wait on the delayed ack).
    client->set_tcp_nodelay(true);
    auto r = client->Get("/datasnap/rest/TMarvane/GetDate");
    session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
  }
  // Posts the read of box i; empty when received, else the refusal.
  std::string post(int i) {
    auto r = client->Post("/datasnap/rest/TExpedicao/%22ApplyChanges%22", session, body_of(i),
                          "application/json");
    if (!r) return "no answer";
    return r->status == 200 ? "" : std::to_string(r->status) + " " + r->reason;
  }
};

struct Dock {
  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + database_path() + "\n"};
  Terminal terminal{server};
  std::string post(int i) { return terminal.post(i); }
};

Dock& dock() {
  static Dock d;
  return d;
}

// Boxes the plans and the one-after-another run read (the wrk run reads from
// 0): the plans are those of a read that opens a pallet (box 99,996 is the
// first of its pallet) and of one that puts a box on it.
constexpr int kPlanBoxes = 99995;
int next_box = 90000;

void print_plans() {
  Dock& d = dock();
  // The first read of a session opens the module's connection; the second
  // one is what every further read runs.
  if (const std::string refused = d.post(kPlanBoxes); !refused.empty())
    std::printf("first read refused: %s\n", refused.c_str());
  trace.start();
  for (int box : {kPlanBoxes + 1, kPlanBoxes + 2})
    if (const std::string refused = d.post(box); !refused.empty())
      std::printf("read refused: %s\n", refused.c_str());
  trace.stop();
  int large_scans = 0;
  int n = 0;
  std::printf(
      "-- the statements of a read that opens a pallet and of one that fills it, as SQLite runs "
      "them, with their plans\n\n");
  for (const Statement& s : trace.statements) {
    std::printf("[%d] %s\n", ++n, s.sql.c_str());
    if (s.sql.rfind("-- TRIGGER ", 0) == 0) {
      for (const std::string& body : trigger_statements(s.db, s.sql.substr(11))) {
        std::printf("   trigger statement:%s\n", body.c_str());
        large_scans += print_plan(s.db, body);
      }
    } else if (s.sql.rfind("--", 0) == 0) {
      std::printf("   (a statement of the trigger above)\n");
    } else {
      large_scans += print_plan(s.db, s.sql);
    }
    std::printf("\n");
  }
  std::printf("-- %d statements, %d scans of a table of more than 10,000 rows\n\n", n, large_scans);
}

void BM_ReadOneAfterAnother(benchmark::State& state) {
  Dock& d = dock();
  trace.start();
  for (auto _ : state) {
    const std::string refused = d.post(next_box++);
    if (!refused.empty()) {
      state.SkipWithError(refused.c_str());
      break;
    }
  }
  trace.stop();
  state.counters["reads/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadOneAfterAnother)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void print_costs() {
  std::vector<Statement> s = trace.statements;
  std::sort(s.begin(), s.end(),
            [](const Statement& a, const Statement& b) { return a.nanoseconds > b.nanoseconds; });
  std::int64_t in_sqlite = 0;
  for (const Statement& x : s) in_sqlite += x.nanoseconds;
  std::printf(
      "\n-- the write turn, held from BEGIN IMMEDIATE to the end of COMMIT: %.0f us a read, "
      "%.0f us of it in SQLite\n",
      trace.turns ? trace.turn_nanoseconds / 1e3 / trace.turns : 0.0,
      trace.turns ? in_sqlite / 1e3 / trace.turns : 0.0);
  std::printf("\n-- what each statement cost over that run (time inside SQLite)\n");
  std::printf("%8s %10s %8s %8s  statement\n", "runs", "total ms", "us/run", "max us");
  for (const Statement& x : s) {
    std::string line = x.sql.substr(0, 110);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::printf("%8ld %10.1f %8.1f %8.0f  %s\n", x.runs, x.nanoseconds / 1e6,
                x.runs ? x.nanoseconds / 1e3 / static_cast<double>(x.runs) : 0.0, x.longest / 1e3,
                line.c_str());
  }
}

// Sixteen terminals reading at once (boxes 80,000 to 83,999), without wrk:
// the write turn as it is held when every terminal waits for it.
void sixteen_at_once() {
  Dock& d = dock();
  constexpr int kTerminals = 16;
  constexpr int kReads = 250;
  std::vector<std::unique_ptr<Terminal>> terminals;
  for (int t = 0; t < kTerminals; ++t) terminals.push_back(std::make_unique<Terminal>(d.server));
  for (auto& t : terminals)
    t->client->Get("/datasnap/rest/TExpedicao/getItensRecebimento/0", t->session);
  std::vector<std::vector<double>> waits(kTerminals);
  std::atomic<int> refused = 0;
  trace.start();
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kTerminals; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kReads; ++k) {
        const auto sent = std::chrono::steady_clock::now();
        if (!terminals[t]->post(80000 + k * kTerminals + t).empty()) ++refused;
        waits[t].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                .count());
      }
    });
  for (auto& th : threads) th.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  trace.stop();
  std::vector<double> all;
  for (const auto& w : waits) all.insert(all.end(), w.begin(), w.end());
  std::sort(all.begin(), all.end());
  std::printf(
      "\n-- %d terminals at once, in this process: %.0f reads/s, p50 %.1f ms, p99 %.1f ms, "
      "%d refused; the write turn held %.0f us a read\n",
      kTerminals, all.size() / seconds, all[all.size() / 2], all[all.size() * 99 / 100],
      refused.load(), trace.turns ? trace.turn_nanoseconds / 1e3 / trace.turns : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "bodies") {
    std::ofstream out(argv[2]);
    const int first = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);
    for (int i = first; i < first + count; ++i) out << body_of(i) << '\n';
    return out ? 0 : 1;
  }
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace_connection));
  print_plans();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_costs();
  sixteen_at_once();
  print_costs();
  return 0;
}
