// Harness of the extension module: the built TarvosServer is copied with a
// config.ini and a web root into a folder of its own, loaded with dlopen and
// driven through HttpExtensionProc with control blocks and callbacks of this
// harness, as a web server would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "frame/table_list_codec.h"
#include "host/module/isapi.h"
#include "tests/support/extension_host.h"
#include "tests/support/test_database.h"
#include "tests/support/web_root.h"
#include "web/url.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::Exchange;

// Collects the target path of every open descriptor of this process by reading each link under
// /proc/self/fd; a link that cannot be read (for instance a descriptor closed between listing and
// reading) only sets the error code and is skipped instead of throwing.
std::set<std::string> files_open() {
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = fs::read_symlink(entry.path(), ec);
    if (!ec) files.insert(target.string());
  }
  return files;
}

// Each entry of /proc/self/task is one thread of this process, so the count taken before the
// module starts can be compared with the count after it is unloaded.
std::size_t thread_count() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// Each test gets a fresh demo database and a module copy loaded with a config.ini naming it;
// MaxRequestMiB=1 is the body limit that the 2 MiB request below must exceed.
class ExtensionModule : public ::testing::Test {
 protected:
  test_support::DemoDatabase database;
  // Members are built in declaration order: config reads database.path(), and module needs config,
  // so moving any of these three lines above another breaks the fixture.
  std::string config =
      "[Server]\nDatabase=DEMO\nMaxRequestMiB=1\n[Databases]\nDEMO=" + database.path() + "\n";
  test_support::LoadedModule module{TARVOS_MODULE, config};

  Exchange get_date(const std::string& session) {
    Exchange e;
    e.path_info = "/datasnap/rest/TMarvane/GetDate";
    if (session.empty())
      e.headers.emplace_back("Authorization", test_support::basic_authorization("DEMO", "demo"));
    else
      e.headers.emplace_back("Pragma", "dssession=" + session);
    module.run(e);
    return e;
  }
};

// Drives every shared router case through the module; the expected Location and body fragments
// carry a script placeholder that with_script fills with the module's script name.
TEST_F(ExtensionModule, RoutesAsTheStandaloneProgram) {
  ASSERT_TRUE(module.start());
  EXPECT_EQ(module.version(), (8u << 16) | 0u);
  for (const test_support::RouterCase& c : test_support::router_cases()) {
    SCOPED_TRACE(c.id);
    Exchange e;
    e.method = c.method;
    std::string target = c.target;
    const auto q = target.find('?');
    e.path_info = target.substr(0, q);
    if (q != std::string::npos) e.query = target.substr(q + 1);
    e.headers.emplace_back("Host", "tarvos.planta");
    for (const auto& [name, value] : c.headers) {
      // The default Host was pushed first, so erasing begin drops it before the case's own Host is
      // appended.
      if (name == "Host") e.headers.erase(e.headers.begin());
      e.headers.emplace_back(name, value);
    }
    module.run(e, c.remote);
    EXPECT_EQ(e.returned, isapi::kStatusSuccess);
    EXPECT_TRUE(e.keep_alive);
    EXPECT_EQ(e.status(), c.status);
    if (*c.content_type) {
      // rfind at position 0 is a prefix test, so a content type followed by a charset parameter
      // still matches.
      EXPECT_EQ(e.header("Content-Type").rfind(c.content_type, 0), 0u);
    }
    EXPECT_EQ(e.header("Location"),
              test_support::with_script(c.location, test_support::kModuleScript));
    // Content-Length must equal the bytes WriteClient actually received, not a value computed
    // elsewhere.
    EXPECT_EQ(e.header("Content-Length"), std::to_string(e.written.size()));
    if (*c.present) {
      EXPECT_NE(e.written.find(test_support::with_script(c.present, test_support::kModuleScript)),
                std::string::npos)
          << e.written;
    }
    if (*c.absent) {
      EXPECT_EQ(e.written.find(c.absent), std::string::npos);
    }
  }
  // The proxy is written in the module's folder, not in the web server's
  // current directory.
  Exchange proxy;
  proxy.path_info = "/js/serverfunctions.js";
  module.run(proxy);
  EXPECT_EQ(proxy.status(), 200);
  // The file must exist under module.folder(), the copy's own directory, which proves the proxy
  // path is resolved against the module's folder.
  EXPECT_TRUE(fs::exists(module.folder() + "/js/serverfunctions.js"));
  EXPECT_NE(proxy.written.find("Tarvos.classes[\"TExpedicao\"]"), std::string::npos);
}

TEST_F(ExtensionModule, SessionsOpenWithCredentialsAndAreFoundByTheirId) {
  ASSERT_TRUE(module.start());
  const Exchange first = get_date("");
  ASSERT_EQ(first.status(), 200) << first.written;
  EXPECT_EQ(first.header("Content-Type"), "application/json");
  EXPECT_EQ(json::parse(first.written)["result"].size(), 1u);
  const std::string session = first.session();
  ASSERT_EQ(session.size(), 32u);
  const Exchange again = get_date(session);
  EXPECT_EQ(again.status(), 200);
  EXPECT_EQ(again.session(), session);

  // Well formed and 32 characters long, but never issued, so the lookup fails and the answer is
  // 403 with the reason "Session has expired".
  const Exchange unknown = get_date("0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(unknown.status(), 403);
  EXPECT_EQ(unknown.reason(), "Session has expired");
  EXPECT_TRUE(json::parse(unknown.written).contains("SessionExpired"));
}

TEST_F(ExtensionModule, BodiesBeyondTheBlockAreReadAndFailuresKeepTheirStatusLine) {
  ASSERT_TRUE(module.start());
  frame::Table plano;
  plano.name = "tPlanoCamara";
  plano.fields = {frame::Field{.name = "ID_PLANO_CAMARA", .type = db::DataType::Integer}};
  Exchange e;
  e.method = "POST";
  e.path_info = "/datasnap/rest/TAbate/%22ApplyChanges%22";
  e.headers = {{"Authorization", test_support::basic_authorization("DEMO", "demo")},
               {"Content-Type", "application/json"}};
  e.body = frame::delta_list_to_json({{"tPlanoCamara", plano}}, 1).dump();
  // Only 10 bytes sit in the control block and each ReadClient hands over at most 100, so the rest
  // of the body needs several reads; more than two calls shows the module kept reading past the
  // block.
  e.available = 10;
  e.read_chunk = 100;
  module.run(e);
  EXPECT_GT(e.read_calls, 2u);
  EXPECT_EQ(e.status(), 500) << e.written;
  const std::string message = json::parse(e.written)["error"];
  EXPECT_EQ(message, "Field 'ID_PLANO_CAMARA' is not a field of qPlanoCamara");
  // The error message also becomes the reason phrase, passed through reason_phrase just as
  // write_response does with it.
  EXPECT_EQ(e.reason(), web::reason_phrase(message));
  EXPECT_EQ(e.header("Content-Type"), "application/json;charset=UTF-8");

  // An empty delta list is applied (nothing to do) in the same way.
  Exchange empty = e;
  empty.body = frame::delta_list_to_json({}, 1).dump();
  empty.status_line.clear();
  empty.written.clear();
  module.run(empty);
  EXPECT_EQ(empty.status(), 200) << empty.written;
  EXPECT_EQ(json::parse(empty.written), json::parse(R"({"result":[]})"));

  // Larger than the limit of config.ini: refused before anything is read.
  Exchange large = e;
  // 2u << 20 is 2 MiB, above the 1 MiB limit; read_request refuses on cbTotalBytes alone before
  // any ReadClient, hence zero read calls.
  large.body.assign(2u << 20, '{');
  large.read_calls = 0;
  module.run(large);
  EXPECT_EQ(large.status(), 413);
  EXPECT_EQ(large.read_calls, 0u);

  // The client went away before the announced length: refused, not run on half a body.
  Exchange cut = e;
  // The announced length is 100 bytes more than the harness can deliver, so reading stops short
  // and read_request answers 400 instead of running on a partial body.
  cut.announced = e.body.size() + 100;
  cut.status_line.clear();
  module.run(cut);
  EXPECT_EQ(cut.status(), 400);
}

TEST_F(ExtensionModule, ParallelSessions) {
  ASSERT_TRUE(module.start());
  std::vector<std::thread> threads;
  // Each thread counts in its own slot, so no counter is shared between threads and no lock is
  // needed.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      std::string session;
      for (int i = 0; i < 200; ++i) {
        const Exchange e = get_date(session);
        if (e.status() != 200) ++failures[t];
        // The first answer fixes the thread's session; every later answer must carry the same id.
        if (session.empty()) session = e.session();
        if (e.session() != session) ++failures[t];
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(8, 0));
}

TEST_F(ExtensionModule, TerminateEndsEverySessionAndLeavesNothingRunning) {
  // Counted before start so the final comparison includes only the threads the module itself
  // created.
  const std::size_t threads_before = thread_count();
  ASSERT_TRUE(module.start());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(get_date("").status(), 200);
  const auto database_open = [&] {
    // A prefix match also counts any file whose path begins with the database path.
    for (const auto& f : files_open())
      if (f.rfind(database.path(), 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(database_open());
  module.terminate();
  EXPECT_FALSE(database_open());
  module.unload();
  EXPECT_EQ(thread_count(), threads_before);
}

TEST(ExtensionModuleFile, ExportsExactlyTheThreeEntryPoints) {
  FILE* nm = ::popen((std::string("nm -D --defined-only ") + TARVOS_MODULE).c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, nm)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Each nm line ends with the symbol name; when a line has no space, rfind gives npos and npos
    // + 1 wraps to 0, so the whole line is taken.
    names.insert(text.substr(text.rfind(' ') + 1));
  }
  // A non-zero status means nm failed, and an empty name set would then be meaningless.
  EXPECT_EQ(::pclose(nm), 0);
  EXPECT_EQ(names, (std::set<std::string>{"GetExtensionVersion", "HttpExtensionProc",
                                          "TerminateExtension"}));
}

}  // namespace
