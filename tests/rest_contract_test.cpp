// End-to-end tests of the service-call contract over a real listener: paths,
// verbs, argument decoding, result envelopes, errors and sessions.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <thread>

#include "frame/table_list_codec.h"
#include "tests/support/test_server.h"
#include "tests/support/test_service.h"
#include "web/session_manager.h"

namespace {

using nlohmann::json;
using test_support::session_of;
using test_support::TestServer;

// Encodes every byte except ASCII letters and digits as % followed by two uppercase hex digits.
// Reading bytes as unsigned char keeps isalnum's argument in range and prints high bytes
// correctly: a space becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9. The 4-byte buffer holds
// '%', two digits and the terminating NUL.
std::string percent_encode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c))
      out.push_back(static_cast<char>(c));
    else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

// The database name and the PrintServer host and port given here are what a session stores when it
// opens. They come back as the "database", "printserver_host" and "printserver_port" keys.
constexpr const char* kConfig =
    "[Server]\nDatabase=PROD_VELLORA\n[PrintServer]\nhost=10.0.0.5\nport=8090\n";

class RestContract : public ::testing::Test {
 protected:
  TestServer server{test_support::test_registry(), kConfig};
  std::unique_ptr<httplib::Client> client = server.client();

  // GET within one session opened by the first call.
  httplib::Result get(const std::string& path) {
    httplib::Headers headers;
    if (!session.empty()) headers.emplace("Pragma", "dssession=" + session);
    auto r = client->Get(path.c_str(), headers);
    // Only the first answer sets the session; later calls reuse it.
    if (session.empty()) session = session_of(r);
    return r;
  }
  std::string session;
};

// Together with the loop below, this covers the five keys: database, username, password,
// printserver_host and printserver_port.
TEST_F(RestContract, OpensSessionWithCredentialsAndStoresTheFiveKeys) {
  auto r = get("/datasnap/rest/TTeste/Sessao/database");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(json::parse(r->body), json::parse(R"({"result":["PROD_VELLORA"]})"));
  const std::string pragma = r->get_header_value("Pragma");
  EXPECT_EQ(pragma.rfind("dssession=" + session + ",dssessionexpires=", 0), 0u) << pragma;
  EXPECT_EQ(session.size(), 32u);  // 128 bits in hex
  // Parsing starts after the 17 characters of "dssessionexpires=" and stops at the first
  // non-digit.
  const long expires = std::stol(pragma.substr(pragma.find("dssessionexpires=") + 17));
  EXPECT_GT(expires, 1'190'000);
  EXPECT_LE(expires, 1'200'000);
  for (auto [key, want] : {std::pair{"username", "DEMO"},
                           {"password", "demo"},
                           {"printserver_host", "10.0.0.5"},
                           {"printserver_port", "8090"}}) {
    auto s = get(std::string("/datasnap/rest/TTeste/Sessao/") + key);
    EXPECT_EQ(json::parse(s->body)["result"][0], want) << key;
  }
}

// No credentials get a 403, a user without a password gets a 401 with a Basic challenge, and an
// undecodable Basic value gets a 403. The session count of 0 shows that none of the three opened a
// session.
TEST(RestSessions, RefusesMissingCredentialsAndReadsSettingsAtOpening) {
  TestServer server(test_support::test_registry(), "[Server]\nDatabase=A\n");
  auto anonymous = server.client("", "");
  auto r = anonymous->Get("/datasnap/rest/TTeste/Nada");
  EXPECT_EQ(r->status, 403);
  auto no_password = server.client("DEMO", "");
  r = no_password->Get("/datasnap/rest/TTeste/Nada");
  EXPECT_EQ(r->status, 401);
  EXPECT_EQ(r->get_header_value("WWW-Authenticate"), "Basic realm=\"REST\"");
  httplib::Client broken("127.0.0.1", server.port());
  r = broken.Get("/datasnap/rest/TTeste/Nada", {{"Authorization", "Basic !!!not-base64!!!"}});
  EXPECT_EQ(r->status, 403);
  EXPECT_EQ(server.container().sessions().count(), 0u);

  // No PrintServer section: empty values. A changed Database reaches new sessions only.
  auto c = server.client();
  auto first = c->Get("/datasnap/rest/TTeste/Sessao/printserver_host");
  EXPECT_EQ(json::parse(first->body)["result"][0], "");
  test_support::TempDir unused;
  // config.ini is rewritten while the server runs. The session opened earlier still reports A,
  // because settings are read when a session opens. A call without a session ID opens a new
  // session, which reads B.
  std::ofstream(server.module_dir() + "/config.ini") << "[Server]\nDatabase=B\n";
  httplib::Headers old_session{{"Pragma", "dssession=" + session_of(first)}};
  EXPECT_EQ(
      json::parse(c->Get("/datasnap/rest/TTeste/Sessao/database", old_session)->body)["result"][0],
      "A");
  EXPECT_EQ(json::parse(c->Get("/datasnap/rest/TTeste/Sessao/database")->body)["result"][0], "B");
}

// With MaxSessions=2, each of the first two calls opens a session because it sends no ID, and the
// third is refused.
TEST(RestSessions, ASessionPastTheCapIsRefusedWith503AndTheMessage) {
  TestServer server(test_support::test_registry(), "[Server]\nDatabase=A\nMaxSessions=2\n");
  auto client = server.client();
  std::string first;
  for (int i = 0; i < 2; ++i) {
    auto r = client->Get("/datasnap/rest/TTeste/Sessao/database");
    ASSERT_EQ(r->status, 200);
    first = session_of(r);
  }
  auto refused = client->Get("/datasnap/rest/TTeste/Sessao/database");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  const std::string message =
      "O servidor atingiu o limite de 2 sessões abertas; tente novamente em alguns minutos";
  EXPECT_EQ(json::parse(refused->body), json({{"error", message}}));
  // Only the ASCII start of the reason is matched. Non-ASCII characters in a reason are
  // percent-encoded, as the module error test shows.
  EXPECT_NE(refused->reason.find("O servidor atingiu o limite de 2 sess"), std::string::npos)
      << refused->reason;
  // Open sessions carry on.
  auto known =
      client->Get("/datasnap/rest/TTeste/Sessao/database", {{"Pragma", "dssession=" + first}});
  EXPECT_EQ(known->status, 200);
}

TEST_F(RestContract, OneInstancePerSessionNamedByPragmaOrQuery) {
  EXPECT_EQ(json::parse(get("/datasnap/rest/TTeste/Contador")->body)["result"][0], 1);
  EXPECT_EQ(json::parse(get("/datasnap/rest/TTeste/Contador")->body)["result"][0], 2);
  for (const char* name : {"SESSIONID", "sid", "SessionId"}) {
    auto r = client->Get(
        ("/datasnap/rest/TTeste/Contador?" + std::string(name) + "=" + session).c_str());
    EXPECT_EQ(session_of(r), session) << name;
  }
  EXPECT_EQ(json::parse(get("/datasnap/rest/TTeste/Contador")->body)["result"][0], 6);
  // Without an id: a new session with its own instance.
  auto fresh = client->Get("/datasnap/rest/TTeste/Contador");
  EXPECT_NE(session_of(fresh), session);
  EXPECT_EQ(json::parse(fresh->body)["result"][0], 1);
}

TEST_F(RestContract, UnknownExpiredAndEndedSessionsAreRefused) {
  const json expired = {{"SessionExpired",
                         "The specified session has expired due to inactivity or was an invalid "
                         "Session ID"}};
  // An ID the server never issued gets the same answer as an expired one.
  auto r = client->Get("/datasnap/rest/TTeste/Nada", {{"Pragma", "dssession=0123456789"}});
  EXPECT_EQ(r->status, 403);
  EXPECT_EQ(r->reason, "Session has expired");
  EXPECT_EQ(json::parse(r->body), expired);

  ASSERT_EQ(get("/datasnap/rest/TTeste/Nada")->status, 200);
  // After every session is ended, the ID still held by the fixture is refused.
  server.container().end_all_sessions();  // what Stop does
  EXPECT_EQ(get("/datasnap/rest/TTeste/Nada")->status, 403);

  session.clear();
  ASSERT_EQ(get("/datasnap/rest/TTeste/Nada")->status, 200);
  // The shorter idle timeout is set after the session opened. The 80 ms pause must still make that
  // session expire.
  server.container().sessions().set_idle_timeout(std::chrono::milliseconds(30));
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(get("/datasnap/rest/TTeste/Nada")->status, 403);
}

// A null body means only that the JSON answer has an "error" key.
struct ArgumentCase {
  const char* path;
  int status;
  const char* body;  // expected JSON body
};

// Tipos takes a string, a double, an integer and a boolean. "true" reads as the double 1.0,
// "false" as the integer 0, and "0" and "7" as the booleans false and true. "null" gives JSON
// null, and missing trailing arguments become null. A decimal comma and "1.5" as an integer are
// refused. An empty last segment still counts as a parameter, so "Texto//" passes two. A method
// name is taken in quotes only when both quotes are present.
TEST_F(RestContract, DecodesArgumentsOfEveryDeclaredType) {
  const ArgumentCase cases[] = {
      {"/datasnap/rest/TTeste/Tipos/abc/12.5/7/true", 200, R"({"result":[["abc",12.5,7,true]]})"},
      {"/datasnap/rest/TTeste/Tipos/null/null/null/null", 200,
       R"({"result":[[null,null,null,null]]})"},
      {"/datasnap/rest/TTeste/Tipos/x/true/false/0", 200, R"({"result":[["x",1.0,0,false]]})"},
      {"/datasnap/rest/TTeste/Tipos/x/-1e2/-3/FALSE", 200, R"({"result":[["x",-100.0,-3,false]]})"},
      {"/datasnap/rest/TTeste/Tipos/x/1/2/7", 200, R"({"result":[["x",1.0,2,true]]})"},
      {"/datasnap/rest/TTeste/Tipos/a%2Fb%20%C3%A7", 200,
       R"({"result":[["a/b ç",null,null,null]]})"},
      {"/datasnap/rest/TTeste/Texto/", 200, R"({"result":[""]})"},
      {"/datasnap/rest/TTeste/Texto/null", 200, R"({"result":[null]})"},
      {"/datasnap/rest/TTeste/Tipos/x/12,5", 500,
       R"({"error":"Cannot convert JSON value 12,5 input into Double"})"},
      {"/datasnap/rest/TTeste/Tipos/x/1/1.5", 500,
       R"({"error":"Cannot convert JSON value 1.5 input into Integer"})"},
      {"/datasnap/rest/TTeste/Tipos/x/1/1/sim", 500,
       R"({"error":"Cannot convert JSON value sim input into Boolean"})"},
      {"/datasnap/rest/TTeste/Texto/a/b", 500,
       R"({"error":"Server method Texto consumed only 1 input parameters out of 2. Either call with more parameters or change method definition."})"},
      {"/datasnap/rest/TTeste/Texto//", 500,
       R"({"error":"Server method Texto consumed only 1 input parameters out of 2. Either call with more parameters or change method definition."})"},
      {"/datasnap/rest/TTeste", 500,
       R"({"error":"Invalid request format. /className/methodName and eventual parameters expected."})"},
      {"/datasnap/rest/TTeste/", 500,
       R"({"error":"Invalid request format. /className/methodName and eventual parameters expected."})"},
      {"/datasnap/rest/TTeste/%22Texto", 500,
       R"({"error":"Invalid request format. /className/methodName and eventual parameters expected."})"},
      {"/datasnap/rest/TTeste/%22Texto%22/q", 200, R"({"result":["q"]})"},
      {"/datasnap/rest/TTeste/Inexistente", 500,
       R"({"error":"TTeste.Inexistente method not found in the server method list"})"},
      {"/datasnap/rest/TTeste/Texto/%ZZ", 400, nullptr},
      {"/datasnap/rest/TTeste/Texto/%FF%FE", 400, nullptr},
  };
  // Every case runs in the session opened by the first one.
  for (const auto& c : cases) {
    auto r = get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    if (c.body)
      EXPECT_EQ(json::parse(r->body), json::parse(c.body)) << c.path;
    else
      EXPECT_TRUE(json::parse(r->body).contains("error")) << c.path;
  }
}

// A POST to a plain name looks up the name with an "update" prefix, while a quoted name is called
// as given. A JSON body fills the parameters the path leaves free: with one string left, the body
// arrives as text, and "_parameters" spreads over all parameters when it is the only key. A
// trailing slash passes an empty path argument, which cannot become an object. A form body's field
// value is parsed as JSON.
TEST_F(RestContract, VerbsSelectThePrefixAndBodiesFillParameters) {
  struct BodyCase {
    const char* method;
    const char* path;
    const char* content_type;
    const char* body;
    int status;
    const char* expected;
  };
  const BodyCase cases[] = {
      {"POST", "/datasnap/rest/TTeste/Objeto", "application/json", R"({"a":1})", 200,
       R"({"result":[[{"a":1}]]})"},
      {"POST", "/datasnap/rest/TTeste/ObjetoComTexto", "application/json",
       R"({"_parameters":["x",{"a":1}]})", 200, R"({"result":[["x",{"a":1}]]})"},
      {"POST", "/datasnap/rest/TTeste/ObjetoComTexto/x", "application/json", R"({"a":1})", 200,
       R"({"result":[["x",{"a":1}]]})"},
      {"POST", "/datasnap/rest/TTeste/ObjetoComTexto", "application/json", R"({"a":1})", 200,
       R"({"result":[["{\"a\":1}",null]]})"},
      {"POST", "/datasnap/rest/TTeste/Objeto", "application/json",
       R"({"_parameters":[{"b":2}],"a":1})", 200,
       R"({"result":[[{"_parameters":[{"b":2}],"a":1}]]})"},
      {"POST", "/datasnap/rest/TTeste/Objeto/", "application/json", R"({"a":1})", 500,
       R"({"error":"Cannot convert JSON value  input into TJSONObject"})"},
      {"POST", "/datasnap/rest/TTeste/Objeto", "application/x-www-form-urlencoded",
       "dados=%7B%22a%22%3A2%7D", 200, R"({"result":[[{"a":2}]]})"},
      {"POST", "/datasnap/rest/TTeste/Objeto", "application/json", "{not json", 500,
       R"({"error":"Message content is not a valid JSON value."})"},
      {"POST", "/datasnap/rest/TTeste/Objeto", "application/json", "[1,2]", 500,
       R"({"error":"Cannot convert JSON value [1,2] input into TJSONObject"})"},
      {"POST", "/datasnap/rest/TTeste/Texto", "application/json", R"("x")", 500,
       R"({"error":"TTeste.updateTexto method not found in the server method list"})"},
      {"POST", "/datasnap/rest/TTeste/%22Texto%22", "application/json", R"("corpo")", 200,
       R"({"result":["corpo"]})"},
      {"PUT", "/datasnap/rest/TTeste/Objeto", "application/json", R"({"a":1})", 201,
       R"({"result":[]})"},
  };
  for (const auto& c : cases) {
    httplib::Headers headers{{"Pragma", "dssession=" + session}};
    // Post and Put do not go through get(), so the first iteration opens the session with a GET.
    if (session.empty()) {
      session = session_of(get("/datasnap/rest/TTeste/Nada"));
      headers = {{"Pragma", "dssession=" + session}};
    }
    auto r = std::string(c.method) == "POST" ? client->Post(c.path, headers, c.body, c.content_type)
                                             : client->Put(c.path, headers, c.body, c.content_type);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.method << " " << c.path << " " << c.body;
    EXPECT_EQ(json::parse(r->body), json::parse(c.expected)) << c.path << " " << c.body;
  }
  // DELETE passes 42 from the path to Item.
  auto del = client->Delete("/datasnap/rest/TTeste/Item/42", {{"Pragma", "dssession=" + session}});
  EXPECT_EQ(json::parse(del->body), json::parse(R"({"result":["cancelado 42"]})"));

  // PATCH goes out as raw bytes, and the answer must be a 501 that lists the four accepted verbs.
  const std::string patch = test_support::raw_exchange(
      server.port(),
      "PATCH /datasnap/rest/TTeste/Nada HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_NE(patch.find("HTTP/1.1 501 "), std::string::npos) << patch;
  EXPECT_NE(patch.find("Command PATCH in request is not supported. Accepted commands are: GET, "
                       "POST, PUT and DELETE"),
            std::string::npos);
}

TEST_F(RestContract, EncodesResultsAndResultLists) {
  EXPECT_EQ(json::parse(get("/datasnap/rest/TTeste/Nada")->body), json::parse(R"({"result":[]})"));
  EXPECT_EQ(json::parse(get("/datasnap/rest/TTeste/Dobro/12.5")->body),
            json::parse(R"({"result":[25.0]})"));

  auto r = get("/datasnap/rest/TTeste/Tabelas");
  ASSERT_EQ(r->status, 200);
  // ordered_json keeps the keys in the order the server wrote them, so the first table name can be
  // checked.
  const nlohmann::ordered_json container = nlohmann::ordered_json::parse(r->body)["result"][0];
  EXPECT_EQ(container["type"], "Data.FireDACJSONReflect.TFDJSONDataSets");
  EXPECT_TRUE(container.contains("id"));
  const nlohmann::ordered_json list = container["fields"]["FDataSets"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.begin().key(), "tCamara");  // in the order the method added them
  const auto tables = frame::table_list_from_json(container, frame::CodecLimits{});
  // The table was added as "tCamara", so this lookup with a different case must still find it.
  const frame::Table* camara = frame::find_table(tables, "TCAMARA");
  ASSERT_NE(camara, nullptr);
  ASSERT_EQ(camara->rows.size(), 2u);
  EXPECT_EQ(camara->rows[1].current[1], db::Value("linha 2"));
  ASSERT_NE(frame::find_table(tables, "qLinha"), nullptr);
  EXPECT_EQ(frame::find_table(tables, "qLinha")->rows.size(), 3u);

  // A table that fails to open gives a 500 whose body is a bare JSON string, not an error object.
  auto broken = get("/datasnap/rest/TTeste/TabelaQuebrada");
  EXPECT_EQ(broken->status, 500);
  EXPECT_EQ(json::parse(broken->body), json("Falha ao abrir tFalha"));
}

TEST_F(RestContract, ModuleErrorsAndAnswerHooks) {
  auto r = get("/datasnap/rest/TTeste/Falha/Carca%C3%A7a%20n%C3%A3o%20encontrada");
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(json::parse(r->body), json::parse(R"({"error":"Carcaça não encontrada"})"));

  // A message with a line break and accents: the status line stays one valid
  // line, the body keeps the message intact.
  const std::string message = "Linha 1\r\nSet-Cookie: x=1\r\nLote inválido 100%";
  // In the reason, CR and LF each become a space, and '%' and non-ASCII bytes are percent-encoded.
  // The injected Set-Cookie text therefore stays inside the status line and never becomes a
  // header. The body keeps the exact message, and the Content-Type of this answer names UTF-8.
  auto raised = get("/datasnap/rest/TTeste/FalhaComStatus/" + percent_encode(message) + "/false");
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->status, 500);
  EXPECT_EQ(raised->reason, "Linha 1  Set-Cookie: x=1  Lote inv%C3%A1lido 100%25");
  EXPECT_FALSE(raised->has_header("Set-Cookie"));
  EXPECT_EQ(raised->get_header_value("Content-Type"), "application/json;charset=UTF-8");
  EXPECT_EQ(json::parse(raised->body)["error"], message);

  // With the flag true, status and reason still report the failure, but the body is an empty
  // result.
  auto swallowed = get("/datasnap/rest/TTeste/FalhaComStatus/Sem%20saldo/true");
  EXPECT_EQ(swallowed->status, 500);
  EXPECT_EQ(swallowed->reason, "Sem saldo");
  EXPECT_EQ(json::parse(swallowed->body), json::parse(R"({"result":[]})"));
}

// The first call's module creation fails, yet the answer still carries a session. The second call
// in that session creates a new instance and succeeds, so the failed instance was not kept.
TEST(RestModules, FailedCreationKeepsNoInstance) {
  TestServer server(test_support::test_registry());
  auto c = server.client();
  auto first = c->Get("/datasnap/rest/TFalhaCriacao/Ok");
  EXPECT_EQ(first->status, 500);
  EXPECT_EQ(json::parse(first->body)["error"], "ORA-12541: TNS:no listener");
  auto second =
      c->Get("/datasnap/rest/TFalhaCriacao/Ok", {{"Pragma", "dssession=" + session_of(first)}});
  EXPECT_EQ(json::parse(second->body), json::parse(R"({"result":["ok"]})"));
}

TEST(RestLimits, OversizedAndHostileRequestsGetAnErrorAndTheServerKeepsServing) {
  web::ListenerSettings small;
  small.max_body_bytes = 1024;
  small.max_header_bytes = 2048;
  TestServer server(test_support::test_registry(), "", small);
  auto c = server.client();

  // A 4096-byte body is four times the 1024-byte limit.
  auto big = c->Post("/datasnap/rest/TTeste/Objeto", std::string(4096, ' '), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);

  const std::string huge_header =
      "GET /datasnap/rest/TTeste/Nada HTTP/1.1\r\nHost: x\r\nX-A: " + std::string(4096, 'a') +
      "\r\n\r\n";
  EXPECT_NE(test_support::raw_exchange(server.port(), huge_header).find("HTTP/1.1 431"),
            std::string::npos);
  EXPECT_NE(
      test_support::raw_exchange(server.port(), "NOT HTTP AT ALL\r\n\r\n").find("HTTP/1.1 400"),
      std::string::npos);

  // These 1000 bytes are under the body limit, but nesting 500 levels deep is refused as invalid
  // JSON.
  auto deep = c->Post("/datasnap/rest/TTeste/Objeto", std::string(500, '[') + std::string(500, ']'),
                      "application/json");
  EXPECT_EQ(json::parse(deep->body)["error"], "Message content is not a valid JSON value.");

  // After all of the above, an ordinary call must still succeed.
  EXPECT_EQ(c->Get("/datasnap/rest/TTeste/Nada")->status, 200);
}

TEST(RestListener, ServesManyCallsOverKeepAliveConnections) {
  TestServer server(test_support::test_registry());
  auto opener = server.client();
  const std::string sid = session_of(opener->Get("/datasnap/rest/TTeste/Nada"));
  std::vector<std::thread> terminals;
  // 8 threads each make 25 calls in the same session over their own keep-alive connection, so all
  // 200 calls must succeed.
  std::atomic<int> ok{0};
  for (int t = 0; t < 8; ++t)
    terminals.emplace_back([&] {
      httplib::Client c("127.0.0.1", server.port());
      c.set_keep_alive(true);
      for (int i = 0; i < 25; ++i) {
        auto r = c.Get("/datasnap/rest/TTeste/Dobro/2", {{"Pragma", "dssession=" + sid}});
        if (r && r->status == 200) ++ok;
      }
    });
  for (auto& t : terminals) t.join();
  EXPECT_EQ(ok, 200);
}

}  // namespace
