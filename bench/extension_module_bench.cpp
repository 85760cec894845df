// TMarvane.GetDate in live sessions on 16 threads, through the extension
// module's HttpExtensionProc (control block in, header and body out) next to
// ServerContainer::handle called directly: what the module's adapter adds.
#include <benchmark/benchmark.h>

#include <memory>

#include "services/demo_database.h"
#include "services/registry.h"
#include "tests/support/extension_host.h"
#include "tests/support/test_database.h"
#include "web/server_container.h"

namespace {

struct Plant {
  test_support::DemoDatabase database;
  std::string config = "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + database.path() + "\n";
  test_support::TempDir container_dir;
  std::unique_ptr<test_support::LoadedModule> module;
  std::unique_ptr<web::ServerContainer> container;

  Plant() {
    module = std::make_unique<test_support::LoadedModule>(TARVOS_MODULE, config);
    if (!module->start()) throw std::runtime_error("the module did not start");
    container_dir.write_file("config.ini", config);
    container = std::make_unique<web::ServerContainer>(
        services::registry(), web::ContainerSettings{.module_dir = container_dir.path()});
  }
};

Plant& plant() {
  static Plant p;
  return p;
}

// Each thread opens its session with the first call and names it afterwards;
// the request is built once per thread, as the web server's own work is not
// what is measured.
void BM_GetDateThroughTheModule(benchmark::State& state) {
  const auto& module = *plant().module;
  test_support::Exchange e;
  e.path_info = "/datasnap/rest/TMarvane/GetDate";
  e.headers.emplace_back("Authorization", test_support::basic_authorization("DEMO", "demo"));
  module.run(e);
  e.headers = {{"Pragma", "dssession=" + e.session()}};
  for (auto _ : state) {
    e.written.clear();
    module.run(e);
    if (e.status() != 200) state.SkipWithError("GetDate failed");
    benchmark::DoNotOptimize(e.written);
  }
}
BENCHMARK(BM_GetDateThroughTheModule)->Threads(16)->UseRealTime();

void BM_GetDateOnTheContainer(benchmark::State& state) {
  auto& container = *plant().container;
  web::HttpRequest r;
  r.method = "GET";
  r.target = "/datasnap/rest/TMarvane/GetDate";
  r.remote_addr = "127.0.0.1";
  r.headers.emplace("Authorization", test_support::basic_authorization("DEMO", "demo"));
  const std::string pragma = container.handle(r).headers.find("Pragma")->second;
  r.headers.clear();
  r.headers.emplace("Pragma", pragma.substr(0, pragma.find(',')));
  for (auto _ : state) {
    web::HttpResponse a = container.handle(r);
    if (a.status != 200) state.SkipWithError("GetDate failed");
    benchmark::DoNotOptimize(a.body);
  }
}
BENCHMARK(BM_GetDateOnTheContainer)->Threads(16)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
