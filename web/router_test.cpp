// The web module's routing through the standalone host: the shared table of
// cases run on the server container (any remote address) and over the
// listener (local ones), the pages' template errors, and the JavaScript proxy
// file (freshness, other spellings, concurrent first requests, a folder that
// cannot be written).
#include "web/router.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "frame/service.h"
#include "tests/support/test_server.h"
#include "tests/support/test_service.h"
#include "tests/support/web_root.h"
#include "web/js_proxy.h"
#include "web/proxy_description.h"
#include "web/server_container.h"

namespace {

namespace fs = std::filesystem;
using test_support::RouterCase;
using test_support::TempDir;
using test_support::with_script;

// Local by default, with a fixed Host header and port, which the tag expectations rely on.
web::HttpRequest request_of(const std::string& method, const std::string& target,
                            const std::string& remote = "127.0.0.1") {
  web::HttpRequest r;
  r.method = method;
  r.target = target;
  r.remote_addr = remote;
  r.server_port = 8080;
  r.headers.emplace("Host", "tarvos.planta:8080");
  return r;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// RouterCase fields are C strings: an empty one is not checked, except location, which is always
// compared. The content type is a prefix match, so a charset suffix passes.
void check(const RouterCase& c, int status, const std::string& type, const std::string& location,
           const std::string& body, const std::string& script = "") {
  SCOPED_TRACE(c.id);
  EXPECT_EQ(status, c.status);
  if (*c.content_type) {
    EXPECT_EQ(type.rfind(c.content_type, 0), 0u) << type;
  }
  EXPECT_EQ(location, with_script(c.location, script));
  if (*c.present) {
    EXPECT_NE(body.find(with_script(c.present, script)), std::string::npos) << body;
  }
  if (*c.absent) {
    EXPECT_EQ(body.find(c.absent), std::string::npos) << body;
  }
}

class WebRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::prepare_web_root(dir.path(), outside.path());
    container = std::make_unique<web::ServerContainer>(
        test_support::test_registry(), web::ContainerSettings{.module_dir = dir.path()});
  }
  TempDir dir, outside;
  std::unique_ptr<web::ServerContainer> container;
};

TEST_F(WebRouting, CasesOnTheContainer) {
  for (const RouterCase& c : test_support::router_cases()) {
    web::HttpRequest r = request_of(c.method, c.target, c.remote);
    for (const auto& [name, value] : c.headers) {
      // Erased first so the case's header replaces the default one and no duplicate is added.
      r.headers.erase(name);
      r.headers.emplace(name, value);
    }
    const web::HttpResponse a = container->handle(r);
    auto location = a.headers.find("Location");
    check(c, a.status, a.content_type, location == a.headers.end() ? "" : location->second, a.body);
  }
}

// The same cases over a real listener, which fills the remote address itself:
// the local ones only.
TEST(WebRoutingOverHttp, LocalCases) {
  test_support::TestServer server(test_support::test_registry());
  TempDir outside;
  test_support::prepare_web_root(server.module_dir(), outside.path());
  for (const RouterCase& c : test_support::router_cases()) {
    // Only local cases with a target can be sent, since the listener fills in the remote address
    // itself.
    if (std::string(c.remote) != "127.0.0.1" || !*c.target) continue;
    std::string bytes = std::string(c.method) + " " + c.target + " HTTP/1.1\r\n";
    bool host = false;
    for (const auto& [name, value] : c.headers) {
      bytes += name + ": " + value + "\r\n";
      host = host || name == "Host";
    }
    // The request needs a Host header; the case's own Host takes precedence.
    if (!host) bytes += "Host: 127.0.0.1\r\n";
    // Asks the server to close the connection after answering, so the exchange can read to the
    // end.
    bytes += "Connection: close\r\n\r\n";
    const std::string answer = test_support::raw_exchange(server.port(), bytes);
    const auto head_end = answer.find("\r\n\r\n");
    ASSERT_NE(head_end, std::string::npos) << c.id;
    const std::string head = answer.substr(0, head_end);
    const auto header = [&](const std::string& name) {
      const auto at = head.find("\r\n" + name + ": ");
      if (at == std::string::npos) return std::string();
      // Skips the leading "\r\n" and the ": " separator (4 bytes) that surround the name.
      const auto start = at + name.size() + 4;
      return head.substr(start, head.find("\r\n", start) - start);
    };
    // The status code is bytes 9 to 11 of a line like "HTTP/1.1 200 OK".
    check(c, std::stoi(answer.substr(9, 3)), header("Content-Type"), header("Location"),
          answer.substr(head_end + 4));
  }
}

TEST_F(WebRouting, MissingTemplateFailsThatPageOnly) {
  fs::remove(dir.path() + "/templates/serverfunctioninvoker.html");
  const web::HttpResponse a = container->handle(request_of("GET", "/ServerFunctionInvoker"));
  EXPECT_EQ(a.status, 500);
  EXPECT_NE(a.body.find("templates/serverfunctioninvoker.html is missing"), std::string::npos);
  // Other pages keep working without the invoker template.
  EXPECT_EQ(container->handle(request_of("GET", "/")).status, 200);
}

TEST_F(WebRouting, PageTagsFromTheRequest) {
  // Tag names in mixed case, an unknown tag, and a hostile Host value both in text and inside a
  // script.
  std::ofstream(dir.path() + "/templates/reversestring.html")
      << "<#URLPATH>|<#Port>|<#host>|<#classname>|<#loginrequired>|<#serverfunctionsjs>|"
         "<#servertime>|<#nosuchtag>|<#serverfunctioninvoker>|<script>var h = '<#host>';</script>";
  web::HttpRequest r = request_of("GET", "/ReverseString");
  r.script_name = "/scripts/TarvosServer";
  r.headers.erase("Host");
  r.headers.emplace("Host", "h'</script>");
  const std::string body = container->handle(r).body;
  const std::string expected_start =
      "/scripts/TarvosServer|8080|h&#39;&lt;/script&gt;|TMarvane|true|"
      "/scripts/TarvosServer/js/serverfunctions.js|";
  EXPECT_EQ(body.substr(0, expected_start.size()), expected_start) << body;
  // dd/mm/yyyy hh:nn:ss, the server's regional format.
  const std::string time = body.substr(expected_start.size(), 19);
  EXPECT_EQ(time[2], '/');
  EXPECT_EQ(time[5], '/');
  EXPECT_EQ(time[13], ':');
  // The unknown tag renders empty, leaving "||" before the unescaped invoker link.
  EXPECT_NE(body.find("||<div><a href=\"/scripts/TarvosServer/ServerFunctionInvoker\" "
                      "target=\"_blank\">Server Functions</a></div>|"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("var h = 'h\\u0027\\u003c/script\\u003e';</script>"), std::string::npos)
      << body;
}

class ProxyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program file exists before the container, so its time is the one the proxy is compared
    // with.
    std::ofstream(dir.path() + "/tarvos") << "program";
    container = std::make_unique<web::ServerContainer>(
        test_support::test_registry(),
        web::ContainerSettings{
            .module_dir = dir.path(), .web_root = root(), .program_file = dir.path() + "/tarvos"});
    // The web root is created after the container; the proxy itself is written only on demand.
    fs::create_directory(root());
  }
  std::string root() const { return dir.path() + "/www"; }
  std::string proxy_path() const { return root() + "/js/serverfunctions.js"; }
  web::HttpResponse get(const std::string& target) {
    return container->handle(request_of("GET", target));
  }
  TempDir dir;
  std::unique_ptr<web::ServerContainer> container;
};

// The proxy names every class, method and parameter of the registry.
TEST_F(ProxyFile, WrittenFromTheRegistryWhenMissing) {
  const web::HttpResponse a = get("/js/serverfunctions.js");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.content_type, "text/javascript");
  EXPECT_EQ(a.body, read_text(proxy_path()));
  const auto start = a.body.find("Tarvos.methods = ");
  ASSERT_NE(start, std::string::npos);
  const auto end = a.body.find(";\n", start);
  // 17 is the length of "Tarvos.methods = ", and the parsed text ends before ";\n".
  const auto methods = nlohmann::json::parse(a.body.substr(start + 17, end - start - 17));
  // The methods array must follow the registry's order, class by class and method by method.
  std::size_t i = 0;
  for (const frame::ServerClass& c : test_support::test_registry().classes()) {
    EXPECT_NE(a.body.find("Tarvos.classes[\"" + c.name + "\"] = {};"), std::string::npos);
    for (const frame::ServerMethod& m : c.methods) {
      ASSERT_LT(i, methods.size());
      EXPECT_EQ(methods[i]["className"], c.name);
      EXPECT_EQ(methods[i]["name"], m.name);
      ASSERT_EQ(methods[i]["params"].size(), m.params.size()) << m.name;
      for (std::size_t p = 0; p < m.params.size(); ++p)
        EXPECT_EQ(methods[i]["params"][p]["name"], m.params[p].name);
      ++i;
    }
  }
  EXPECT_EQ(i, methods.size());
}

TEST_F(ProxyFile, ServedUnchangedWhileNewerThanTheProgram) {
  fs::create_directory(root() + "/js");
  // Written after the program file, so it is newer and must be served untouched.
  std::ofstream(proxy_path()) << "// kept";
  EXPECT_EQ(get("/js/serverfunctions.js").body, "// kept");
  // The program is replaced by a newer build: the proxy is written again.
  fs::last_write_time(proxy_path(),
                      fs::last_write_time(dir.path() + "/tarvos") - std::chrono::hours(1));
  const std::string body = get("/js/serverfunctions.js").body;
  EXPECT_NE(body.find("Tarvos.classes[\"TTeste\"]"), std::string::npos);
  EXPECT_EQ(body, read_text(proxy_path()));
}

TEST_F(ProxyFile, OtherSpellingsWriteNothing) {
  fs::create_directory(root() + "/outro");
  for (const char* target : {"/outro/serverfunctions.js", "/JS/ServerFunctions.js",
                             "/serverfunctions.js", "/js/SERVERFUNCTIONS.JS"}) {
    // Each spelling ends in the default action's redirect, and none creates the js folder.
    EXPECT_EQ(get(target).status, 302) << target;
  }
  EXPECT_FALSE(fs::exists(root() + "/js"));
  EXPECT_FALSE(fs::exists(root() + "/outro/serverfunctions.js"));
  // Elsewhere a file of that name is a plain static file.
  std::ofstream(root() + "/outro/serverfunctions.js") << "// plain";
  EXPECT_EQ(get("/outro/serverfunctions.js").body, "// plain");
}

TEST_F(ProxyFile, ConcurrentFirstRequestsAllGetTheWholeFile) {
  const std::string whole =
      web::generate_js_proxy(web::describe_methods(test_support::test_registry()));
  std::vector<std::string> bodies(8);
  std::vector<std::thread> threads;
  // Eight concurrent first requests: each must see the whole file, never a partial one.
  for (auto& body : bodies)
    threads.emplace_back([&] { body = get("/js/serverfunctions.js").body; });
  for (auto& t : threads) t.join();
  for (const auto& body : bodies) EXPECT_EQ(body, whole);
  // No temporary file left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root() + "/js"), fs::directory_iterator()), 1);
}

TEST_F(ProxyFile, UnwritableFolderFailsThatRequestOnly) {
  // A file where the js folder should be makes writing fail.
  std::ofstream(root() + "/js") << "a file where the folder should be";
  const web::HttpResponse a = get("/js/serverfunctions.js");
  EXPECT_EQ(a.status, 500);
  EXPECT_NE(a.body.find("Cannot write the JavaScript proxy"), std::string::npos);
  fs::create_directories(root() + "/templates");
  std::ofstream(root() + "/templates/reversestring.html") << "ok";
  // The failure is confined to the proxy request.
  EXPECT_EQ(get("/").status, 200);
}

}  // namespace
