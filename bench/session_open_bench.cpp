// Rate of session opening with many sessions already open: a terminal that
// never sends its session id back opens one per call, and opening must not
// slow down with the number of open sessions (0, 10,000 and 50,000 here).
// Two levels: the session manager alone, and a whole request through the
// server container (Basic credentials, config.ini read, the call answered).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "frame/base64.h"
#include "services/registry.h"
#include "web/server_container.h"
#include "web/session_manager.h"

namespace {

bool admit_all(web::Session&) {
  return true;
}

void BM_SessionOpen_Manager(benchmark::State& state) {
  web::SessionManager sessions;
  sessions.set_max_sessions(1'000'000);
  for (std::int64_t i = 0; i < state.range(0); ++i) sessions.open(admit_all);
  for (auto _ : state) benchmark::DoNotOptimize(sessions.open(admit_all));
  state.SetItemsProcessed(state.iterations());
  state.counters["open_sessions"] = static_cast<double>(sessions.count());
}
BENCHMARK(BM_SessionOpen_Manager)->Arg(0)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

// A module directory of its own with a config.ini naming a database alias.
struct ModuleDir {
  std::filesystem::path path;
  ModuleDir() {
    path = std::filesystem::temp_directory_path() /
           ("tarvos-session-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::ofstream(path / "config.ini") << "[Server]\nDatabase=DEMO\nMaxSessions=1000000\n";
  }
  ~ModuleDir() { std::filesystem::remove_all(path); }
};

void BM_SessionOpen_Request(benchmark::State& state) {
  ModuleDir dir;
  web::ServerContainer container(services::registry(), {dir.path.string()});
  container.sessions().set_max_sessions(1'000'000);
  web::HttpRequest request;
  request.method = "GET";
  // A method that does not exist: the call fails after its session opened,
  // so no database work blurs the opening.
  request.target = "/datasnap/rest/TMarvane/SemMetodo";
  request.headers.emplace("Authorization", "Basic " + frame::base64_encode("DEMO:demo"));
  for (std::int64_t i = 0; i < state.range(0); ++i) container.handle(request);
  for (auto _ : state) benchmark::DoNotOptimize(container.handle(request));
  state.SetItemsProcessed(state.iterations());
  state.counters["open_sessions"] = static_cast<double>(container.sessions().count());
}
BENCHMARK(BM_SessionOpen_Request)->Arg(0)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
