// The delta application frame end to end: change sets encoded as a terminal
// encodes them, posted to ApplyChanges, and the database read back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame/base64.h"
#include "frame/delta_application.h"
#include "frame/error.h"
#include "frame/method_row.h"
#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/table_list_codec.h"
#include "frame/zlib_stream.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

using db::DataType;
using db::Value;
using frame::FieldDef;
using frame::RowState;
using nlohmann::json;

// Each key is paired with one CREATE TABLE script, and the map is handed to every TestDatabase in
// this file. teste_caixa's LINHA holds the teste_linha ID that qCaixa's left join reads. ID is the
// primary key in both tables, which is what the duplicate-key tests rely on.
const std::map<std::string, std::string> kTestObjects = {
    {"zenda_pcp/teste_caixa.sql",
     "CREATE TABLE zenda_pcp.teste_caixa (ID NUMBER(38) NOT NULL, NUMERO VARCHAR2(20) NOT NULL,"
     " PESO NUMBER(12,3), LINHA NUMBER(38), CONSTRAINT PK_TESTE_CAIXA PRIMARY KEY (ID));"},
    {"zenda_pcp/teste_linha.sql",
     "CREATE TABLE zenda_pcp.teste_linha (ID NUMBER(38) NOT NULL, DESCRICAO VARCHAR2(40),"
     " CONSTRAINT PK_TESTE_LINHA PRIMARY KEY (ID));"},
};

// A box query with a joined description that is never written.
const frame::QueryDef qCaixa{
    .name = "qCaixa",
    .sql =
        "select c.id, c.numero, c.peso, c.linha, l.descricao from zenda_pcp.teste_caixa c"
        " left join zenda_pcp.teste_linha l on l.id = c.linha",
    .fields = {{.name = "ID",
                .type = DataType::Integer,
                .in_key = true,
                .in_where = true,
                .in_update = true},
               {.name = "NUMERO", .type = DataType::Text, .size = 20, .in_update = true},
               {.name = "PESO", .type = DataType::Decimal, .in_update = true},
               {.name = "LINHA", .type = DataType::Integer, .in_update = true},
               {.name = "DESCRICAO", .type = DataType::Text, .size = 40, .base = false}},
    .update_table = "ZENDA_PCP.TESTE_CAIXA",
};
// No flags: the update table's columns and primary key come from the database.
const frame::QueryDef qLinha{.name = "qLinha", .sql = "select * from zenda_pcp.teste_linha"};

// One module class registered under four names (through delta_class) that differ only in the
// DeltaPolicy, so the tests can compare how each policy treats entry names it does not accept.
class TDelta : public frame::ServiceModule {
 public:
  // The policy is copied in from the factory's capture, so every module instance carries its own
  // copy.
  TDelta(frame::ModuleContext& c, frame::DeltaPolicy policy)
      : connection(c.session, c.settings), policy(std::move(policy)) {}
  // Accepts exactly four entry names. The tests show that every accepted entry of one list runs in
  // a single transaction: a failure in a later entry also undoes the rows an earlier entry wrote.
  void ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call) {
    // Names compare exactly: a list entry called "QCAIXA" matches none of these and falls to the
    // policy's unknown-entry rule.
    frame::apply_delta_list(
        connection, delta_list.argument,
        {{.name = "qLinha", .query = &qLinha},
         {.name = "qCaixa", .query = &qCaixa},
         {.name = "qLeitura", .instead = post_reads},
         // Not written through a statement: each row becomes a line of its
         // own; a row named "falha" fails the list.
         {.name = "qRegistro",
          .query = &qLinha,
          .instead =
              [](db::Connection& db, const frame::Table& t, frame::CallContext&) {
                // Only columns 0 and 1 are read, by position. A third column such as NAO_E_COLUNA
                // is therefore never looked at, whereas an unknown field on qCaixa is refused
                // before anything runs.
                for (const auto& row : t.rows) {
                  // Throwing here aborts the whole list. In the test, a qCaixa change posted just
                  // before this entry keeps its old PESO of 13.
                  if (row.current.at(1).as_text() == "falha")
                    throw frame::Error("registro recusado");
                  // Writes through the connection the frame passes in, so this insert is committed
                  // or rolled back with the other entries.
                  db.execute("INSERT INTO zenda_pcp.teste_linha (id, descricao) VALUES (:ID, :D)",
                             {{"ID", row.current.at(0)}, {"D", row.current.at(1)}});
                }
              }}},
        policy, call);
  }
  // Each read row becomes a box numbered after it; "RECUSA" is refused.
  static void post_reads(db::Connection& c, const frame::Table& reads, frame::CallContext&) {
    // The column is found by name once, before the loop, rather than by position.
    const auto numero = static_cast<std::size_t>(reads.field_index("LEITURA"));
    for (const auto& row : reads.rows) {
      const std::string read = row.current.at(numero).as_text();
      // The throw comes before this row's insert. Inserts made for earlier rows, and for earlier
      // entries, are rolled back with it: after posting "A1" then "RECUSA", no "L" box remains.
      if (read == "RECUSA") throw frame::Error("Leitura recusada");
      // The id is computed inside the statement as MAX(id)+1. After the seeded ids 10 to 12, reads
      // "A1" and "A2" get ids 13 and 14 and the numbers "LA1" and "LA2".
      c.execute(
          "INSERT INTO zenda_pcp.teste_caixa (id, numero) "
          "SELECT NVL(MAX(id), 0) + 1, :numero FROM zenda_pcp.teste_caixa",
          {{"numero", Value("L" + read)}});
    }
  }
  frame::ModuleConnection connection;
  frame::DeltaPolicy policy;
};

// The factory captures the policy by value, so the ServerClass can outlive the caller's argument.
// ApplyChanges is exposed with a single parameter named ADeltaList.
frame::ServerClass delta_class(std::string name, frame::DeltaPolicy policy) {
  return frame::ServerClass{
      .name = std::move(name),
      .factory = [policy](frame::ModuleContext& c) { return std::make_unique<TDelta>(c, policy); },
      .methods = {frame::method<&TDelta::ApplyChanges>("ApplyChanges", {"ADeltaList"})}};
}

// A module that checks its boxes before anything is written: a box numbered
// "X..." is refused.
class TConfere : public frame::ServiceModule {
 public:
  explicit TConfere(frame::ModuleContext& c) : connection(c.session, c.settings) {}
  // Same policy as TIgnora; only qCaixa carries a check.
  void ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call) {
    // Looks only at inserted rows whose second field is text. rfind('X', 0) == 0 tests for a
    // leading 'X': "X30" is refused and "DUP" passes. A modified row numbered "X" is not looked
    // at.
    const auto check = [](db::Connection&, const frame::Table& t) {
      for (const auto& row : t.rows)
        if (row.state == RowState::Inserted && row.current.at(1).is_text() &&
            row.current.at(1).text().rfind('X', 0) == 0)
          throw frame::Error("Caixa " + row.current.at(1).text() + " recusada");
    };
    // The test shows the check runs before any entry is written: a qLinha insert placed earlier in
    // the same list does not land.
    frame::apply_delta_list(connection, delta_list.argument,
                            {{.name = "qLinha", .query = &qLinha},
                             {.name = "qCaixa", .query = &qCaixa, .check = check}},
                            {.unknown_entry_message = "", .raise_again = true}, call);
  }
  frame::ModuleConnection connection;
};

// Built once in a function-local static and shared by every TestServer in this file, including the
// one in the limits test that has no fixture.
const frame::ServiceRegistry& delta_registry() {
  static const frame::ServiceRegistry registry = [] {
    frame::ServiceRegistry r;
    // An empty message means entries with unknown names are skipped and the call succeeds.
    r.add(delta_class("TIgnora", {.unknown_entry_message = "", .raise_again = true}));
    r.add(frame::ServerClass{
        .name = "TConfere",
        .factory = [](frame::ModuleContext& c) { return std::make_unique<TConfere>(c); },
        .methods = {frame::method<&TConfere::ApplyChanges>("ApplyChanges", {"ADeltaList"})}});
    // Unknown names fail the call with status 500, and the message is the body's "error".
    r.add(delta_class("TRecusa",
                      {.unknown_entry_message = "ApplyChanges: ID de Tabela não encontrado",
                       .raise_again = true}));
    // With raise_again false, the call still answers 500, but the body is {"result":[]} and the
    // message travels in the reason phrase, percent-encoded as UTF-8.
    r.add(delta_class(
        "TEngole", {.unknown_entry_message = "ID de Tabela não encontrado", .raise_again = false}));
    return r;
  }();
  return registry;
}

// Builds an empty change table named like qCaixa whose field flags are copied from qCaixa, so the
// server sees the same field layout it declares. Rows are added with change().
frame::Table caixa_changes() {
  frame::Table t;
  t.name = "qCaixa";
  for (const auto& f : qCaixa.fields)
    t.fields.push_back({.name = f.name,
                        .type = f.type,
                        .size = f.size,
                        .base = f.base,
                        .in_update = f.in_update,
                        .in_where = f.in_where,
                        .in_key = f.in_key});
  return t;
}

// Inserted rows pass only current values, deleted rows only original values, and modified rows
// pass both, with the original values matching the stored row so its WHERE finds it.
void change(frame::Table& t, RowState state, std::vector<Value> current,
            std::vector<Value> original = {}) {
  t.rows.push_back({state, std::move(current), std::move(original)});
  // Records the row's index (size - 1 after the push, so the first row is 0) in the change log.
  // The application follows the log's order, and the log must be cleared together with rows.
  t.changes.push_back(t.rows.size() - 1);
}

// Each test gets a fresh database, a server whose settings text points the alias at that
// database's file, and a client logged in with the test user.
class DeltaApplication : public ::testing::Test {
 protected:
  // Declared before server because the server's settings read database.path(); members are built
  // in declaration order.
  test_support::TestDatabase database{kTestObjects};
  test_support::TestServer server{
      delta_registry(), "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                            "\n[Databases]\n" + test_support::kTestAlias + "=" + database.path() +
                            "\n"};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);

  // Seeds one line (id 1) and boxes 10, 11 and 12. The tests' expected counts of 1 line and 3
  // boxes come from here.
  void SetUp() override {
    auto c = database.connect();
    test_support::run_sql(
        *c,
        "INSERT INTO zenda_pcp.teste_linha (id, descricao) VALUES (1, 'Abate');"
        "INSERT INTO zenda_pcp.teste_caixa (id, numero, peso, linha) VALUES (10, 'A10', 12.5, 1);"
        "INSERT INTO zenda_pcp.teste_caixa (id, numero, peso, linha) VALUES (11, 'A11', 13, 1);"
        "INSERT INTO zenda_pcp.teste_caixa (id, numero, peso, linha) VALUES (12, 'A12', 14, 1);");
  }

  // The method name in the path is quoted as %22ApplyChanges%22, and the list is encoded the same
  // way a terminal encodes it.
  httplib::Result post(const std::string& module, const frame::TableList& deltas) {
    const std::string body = frame::delta_list_to_json(deltas, 1).dump();
    return client->Post(("/datasnap/rest/" + module + "/%22ApplyChanges%22").c_str(), body,
                        "application/json");
  }

  // Opens a new connection for each call, so it sees only what the server committed.
  std::vector<std::vector<Value>> rows(const std::string& sql) {
    return database.connect()->query(sql).rows;
  }
};

TEST_F(DeltaApplication, WritesInsertedModifiedAndDeletedRowsInChangeLogOrder) {
  frame::Table caixa = caixa_changes();
  change(caixa, RowState::Modified, {10, "A10", 12.75, 1, "Abate"}, {10, "A10", 12.5, 1, "Abate"});
  change(caixa, RowState::Inserted, {20, "B20", 9.125, 1, "ignorada"});
  change(caixa, RowState::Deleted, {}, {11, "A11", 13.0, 1, "Abate"});
  frame::Table linha;
  linha.name = "qLinha";
  // No key flags are set here: qLinha takes its key from the database.
  linha.fields = {{.name = "ID", .type = DataType::Integer},
                  {.name = "DESCRICAO", .type = DataType::Text}};
  change(linha, RowState::Modified, {1, "Abate bovino"}, {1, "Abate"});

  auto r = post("TIgnora", {{"qLinha", linha}, {"qCaixa", caixa}});
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body), json::parse(R"({"result":[]})"));
  EXPECT_EQ(
      rows("select id, numero, peso from zenda_pcp.teste_caixa order by id"),
      (std::vector<std::vector<Value>>{{10, "A10", 12.75}, {12, "A12", 14.0}, {20, "B20", 9.125}}));
  EXPECT_EQ(rows("select descricao from zenda_pcp.teste_linha"),
            (std::vector<std::vector<Value>>{{"Abate bovino"}}));
}

// qLinha's insert of id 2 runs first. qCaixa's insert of key 10 then collides with the seeded row,
// and the line count stays at 1, so the first entry was undone.
TEST_F(DeltaApplication, AFailingSecondEntryLeavesNothingOfTheFirst) {
  frame::Table linha;
  linha.name = "qLinha";
  linha.fields = {{.name = "ID", .type = DataType::Integer},
                  {.name = "DESCRICAO", .type = DataType::Text}};
  change(linha, RowState::Inserted, {2, "Desossa"});
  frame::Table caixa = caixa_changes();
  change(caixa, RowState::Inserted, {10, "DUPLICADA", 1.0, 1, nullptr});  // key taken

  auto r = post("TIgnora", {{"qLinha", linha}, {"qCaixa", caixa}});
  EXPECT_EQ(r->status, 500);
  const std::string message = json::parse(r->body)["error"];
  EXPECT_EQ(message.rfind("EOCINativeException ", 0), 0u) << message;
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json;charset=UTF-8");
  EXPECT_FALSE(r->reason.empty());
  EXPECT_EQ(rows("select count(*) from zenda_pcp.teste_linha"),
            (std::vector<std::vector<Value>>{{1}}));
}

// Each bad row adds one CR LF-terminated line to the error: the modify of a missing box 99, the
// duplicate key 12 and the delete of a missing box 98. The valid change to box 11 adds no line.
TEST_F(DeltaApplication, EveryFailingRowIsOneLineOfTheMessage) {
  frame::Table caixa = caixa_changes();
  change(caixa, RowState::Modified, {99, "X", 1.0, 1, nullptr},
         {99, "X", 2.0, 1, nullptr});                                // gone
  change(caixa, RowState::Inserted, {12, "DUP", 1.0, 1, nullptr});   // key taken
  change(caixa, RowState::Deleted, {}, {98, "Y", 1.0, 1, nullptr});  // gone
  change(caixa, RowState::Modified, {11, "A11", 20.0, 1, nullptr}, {11, "A11", 13.0, 1, nullptr});

  auto r = post("TIgnora", {{"qCaixa", caixa}});
  EXPECT_EQ(r->status, 500);
  const std::string message = json::parse(r->body)["error"];
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < message.size();) {
    const auto end = message.find("\r\n", at);
    // Using ASSERT means a trailing piece without CR LF fails the test instead of being dropped.
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF: " << message;
    lines.push_back(message.substr(at, end - at));
    at = end + 2;
  }
  // Three lines for three bad rows, so application goes on past a failing row to report every one
  // before rolling back.
  ASSERT_EQ(lines.size(), 3u) << message;
  EXPECT_EQ(lines[0],
            "EFDException Update command updated [0] instead of [1] record. Possible reasons: "
            "update table does not have PK or row identifier, record has been changed/deleted by "
            "another user");
  EXPECT_EQ(lines[1].rfind("EOCINativeException ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("EFDException Delete command deleted [0] instead of [1] record.", 0),
            0u);
  // The good row in the same change set is rolled back with the rest.
  EXPECT_EQ(rows("select peso from zenda_pcp.teste_caixa where id = 11"),
            (std::vector<std::vector<Value>>{{13.0}}));
}

// 3000 deletes of missing ids 1000 to 3999. The body must hold all 3000 lines, while the reason
// phrase stays within 4096 bytes and ends with a count of the lines left out: if 40 are shown, it
// ends " ... (mais 2960 erros)".
TEST_F(DeltaApplication, ALongListOfFailedRowsIsWholeInTheBodyAndCutInTheReason) {
  constexpr int kRows = 3000;
  frame::Table caixa = caixa_changes();
  for (int i = 0; i < kRows; ++i)
    change(caixa, RowState::Deleted, {}, {1000 + i, "Y", 1.0, 1, nullptr});  // gone

  auto r = post("TIgnora", {{"qCaixa", caixa}});
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 500);
  const std::string message = json::parse(r->body)["error"];
  std::size_t lines = 0;
  // Counts the CR LF terminators; stepping past both bytes avoids counting one twice.
  for (std::size_t at = message.find("\r\n"); at != std::string::npos;
       at = message.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, std::size_t{kRows});
  EXPECT_LE(r->reason.size(), 4096u);
  int shown = 0;
  for (std::size_t at = r->reason.find("EFDException"); at != std::string::npos;
       at = r->reason.find("EFDException", at + 1))
    ++shown;
  EXPECT_GT(shown, 0);
  const std::string tail = " ... (mais " + std::to_string(kRows - shown) + " erros)";
  ASSERT_GE(r->reason.size(), tail.size());
  EXPECT_EQ(r->reason.substr(r->reason.size() - tail.size()), tail);
}

// An empty list succeeds under all three policies. After that, one delete under the wrong-case
// name "QCAIXA" shows each policy's rule, and the count of 3 proves box 10 was never deleted.
TEST_F(DeltaApplication, EmptyListsAndNamesOutsideTheAcceptedOnesFollowTheModulesRule) {
  for (const char* module : {"TIgnora", "TRecusa", "TEngole"}) {
    auto empty = post(module, {});
    EXPECT_EQ(empty->status, 200) << module;
    EXPECT_EQ(json::parse(empty->body), json::parse(R"({"result":[]})"));
  }
  frame::Table caixa = caixa_changes();
  caixa.name = "QCAIXA";
  change(caixa, RowState::Deleted, {}, {10, "A10", 12.5, 1, "Abate"});

  auto ignored = post("TIgnora", {{"QCAIXA", caixa}});  // names compare exactly
  EXPECT_EQ(ignored->status, 200);
  auto refused = post("TRecusa", {{"QCAIXA", caixa}});
  EXPECT_EQ(refused->status, 500);
  EXPECT_EQ(json::parse(refused->body)["error"], "ApplyChanges: ID de Tabela não encontrado");
  auto swallowed = post("TEngole", {{"QCAIXA", caixa}});
  EXPECT_EQ(swallowed->status, 500);
  EXPECT_EQ(swallowed->reason, "ID de Tabela n%C3%A3o encontrado");
  EXPECT_EQ(json::parse(swallowed->body), json::parse(R"({"result":[]})"));
  EXPECT_EQ(rows("select count(*) from zenda_pcp.teste_caixa"),
            (std::vector<std::vector<Value>>{{3}}));
}

// Three malformed inputs: an unknown field, a modified row without original values, and text that
// is not base64. Each fails before any statement, so linha's insert of id 5 never lands.
TEST_F(DeltaApplication, BadChangeSetsFailBeforeAnyStatement) {
  frame::Table linha;
  linha.name = "qLinha";
  linha.fields = {{.name = "ID", .type = DataType::Integer},
                  {.name = "DESCRICAO", .type = DataType::Text}};
  change(linha, RowState::Inserted, {5, "Nova"});

  frame::Table unknown_column = caixa_changes();
  unknown_column.fields.push_back({.name = "SENHA", .type = DataType::Text});
  change(unknown_column, RowState::Inserted, {30, "C30", 1.0, 1, nullptr, "x"});
  auto r = post("TIgnora", {{"qLinha", linha}, {"qCaixa", unknown_column}});
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(json::parse(r->body)["error"], "Field 'SENHA' is not a field of qCaixa");

  // A modified row whose original values are missing, as a broken terminal would send it.
  frame::Table modified = caixa_changes();
  change(modified, RowState::Modified, {10, "A10", 1.0, 1, nullptr}, {10, "A10", 12.5, 1, nullptr});
  // Builds the entry by hand: the table document with each row's "Original" erased, then
  // zlib-compressed and base64-encoded.
  auto document = frame::table_to_json(modified);
  for (auto& row : document["FDBS"]["Manager"]["TableList"][0]["RowList"]) row.erase("Original");
  nlohmann::ordered_json list;
  list["qLinha"] = frame::encode_table(linha);
  list["qCaixa"] = frame::base64_encode(frame::zlib_compress(document.dump()));
  r = client->Post("/datasnap/rest/TIgnora/%22ApplyChanges%22", list.dump(), "application/json");
  EXPECT_EQ(r->status, 500);
  EXPECT_TRUE(json::parse(r->body).contains("error")) << r->body;

  r = client->Post("/datasnap/rest/TIgnora/%22ApplyChanges%22", R"({"qLinha":"not base64 @@@"})",
                   "application/json");
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(rows("select count(*) from zenda_pcp.teste_linha"),
            (std::vector<std::vector<Value>>{{1}}));
}

// The check rejects X30 even though qLinha comes first in the list, so nothing is written.
TEST_F(DeltaApplication, AModulesCheckRefusesAChangeSetBeforeAnyStatement) {
  frame::Table linha;
  linha.name = "qLinha";
  linha.fields = {{.name = "ID", .type = DataType::Integer},
                  {.name = "DESCRICAO", .type = DataType::Text}};
  change(linha, RowState::Inserted, {5, "Nova"});
  frame::Table caixa = caixa_changes();
  change(caixa, RowState::Inserted, {30, "X30", 1.0, 1, nullptr});
  auto r = post("TConfere", {{"qLinha", linha}, {"qCaixa", caixa}});
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(json::parse(r->body)["error"], "Caixa X30 recusada");
  EXPECT_EQ(rows("select count(*) from zenda_pcp.teste_linha"),
            (std::vector<std::vector<Value>>{{1}}));
}

// TIgnora does not accept "tOutroModulo", so its undecodable payload is skipped. qLinha's insert
// still lands, bringing the count to 2.
TEST_F(DeltaApplication, EntriesTheModuleIgnoresAreNotEvenDecoded) {
  frame::Table linha;
  linha.name = "qLinha";
  linha.fields = {{.name = "ID", .type = DataType::Integer},
                  {.name = "DESCRICAO", .type = DataType::Text}};
  change(linha, RowState::Inserted, {5, "Nova"});
  nlohmann::ordered_json list;
  list["tOutroModulo"] = "not base64 @@@";  // would fail to decode
  list["qLinha"] = frame::encode_table(linha);
  auto r =
      client->Post("/datasnap/rest/TIgnora/%22ApplyChanges%22", list.dump(), "application/json");
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(rows("select count(*) from zenda_pcp.teste_linha"),
            (std::vector<std::vector<Value>>{{2}}));
}

// An entry whose handler posts its rows itself: every row reaches the
// handler, nothing is applied through a query, and a refusal rolls back the
// earlier entries too.
TEST_F(DeltaApplication, AnEntryWithItsOwnPostGetsEveryRowInsideTheTransaction) {
  frame::Table linha;
  linha.name = "qLinha";
  linha.fields = {{.name = "ID", .type = DataType::Integer},
                  {.name = "DESCRICAO", .type = DataType::Text}};
  change(linha, RowState::Inserted, {7, "Recepção"});
  // Builds a qLeitura table with one text field, LEITURA, and one inserted row per value.
  auto reads = [](std::vector<std::string> values) {
    frame::Table t;
    t.name = "qLeitura";
    t.fields = {{.name = "LEITURA", .type = DataType::Text}};
    for (auto& v : values) change(t, RowState::Inserted, {Value(v)});
    return t;
  };

  // Under TEngole, the refusal answers 500 with the message as the reason and {"result":[]} as the
  // body. Both qLinha's id 7 and the box made for "A1" are rolled back.
  auto refused = post("TEngole", {{"qLinha", linha}, {"qLeitura", reads({"A1", "RECUSA"})}});
  EXPECT_EQ(refused->status, 500);
  EXPECT_EQ(refused->reason, "Leitura recusada");
  EXPECT_EQ(json::parse(refused->body), json::parse(R"({"result":[]})"));
  EXPECT_EQ(rows("select count(*) from zenda_pcp.teste_caixa where numero like 'L%'"),
            (std::vector<std::vector<Value>>{{0}}));
  EXPECT_EQ(rows("select count(*) from zenda_pcp.teste_linha"),
            (std::vector<std::vector<Value>>{{1}}));

  // The same linha table is posted again; its id 7 is free because the first post was undone.
  auto posted = post("TEngole", {{"qLinha", linha}, {"qLeitura", reads({"A1", "A2"})}});
  EXPECT_EQ(posted->status, 200) << posted->body;
  EXPECT_EQ(rows("select numero from zenda_pcp.teste_caixa where numero like 'L%' order by 1"),
            (std::vector<std::vector<Value>>{{"LA1"}, {"LA2"}}));
  EXPECT_EQ(rows("select count(*) from zenda_pcp.teste_linha"),
            (std::vector<std::vector<Value>>{{2}}));
}

// With MaxChangeSetMiB=1, the cap is 1,048,576 bytes for the whole list. Each change set inflates
// to more than 600,000 bytes, so one fits and two together (over 1,200,000) do not. No fixture
// runs here, so the table starts empty.
TEST(DeltaApplicationLimits, TheInflateCapHoldsForTheWholeList) {
  test_support::TestDatabase database{kTestObjects};
  test_support::TestServer server{
      delta_registry(), "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                            "\n[Databases]\n" + test_support::kTestAlias + "=" + database.path() +
                            "\n[Limits]\nMaxChangeSetMiB=1\n"};
  auto client = server.client(test_support::kTestUser, test_support::kTestPassword);
  // Two change sets of about 0.7 MiB inflated each: one passes, both together do not.
  auto lines = [](int first) {
    frame::Table t;
    t.name = "qLinha";
    t.fields = {{.name = "ID", .type = DataType::Integer},
                {.name = "DESCRICAO", .type = DataType::Text, .size = 40}};
    // 7000 rows, with ids first to first + 6999.
    for (int id = first; id < first + 7000; ++id)
      change(t, RowState::Inserted, {id, "Linha de abate " + std::to_string(id)});
    return t;
  };
  frame::Table boxes = caixa_changes();
  // 5500 boxes, ids 100 to 5599, with LINHA left null.
  for (int id = 100; id < 5600; ++id)
    change(boxes, RowState::Inserted, {id, "CX" + std::to_string(id), 1.5, nullptr, nullptr});
  ASSERT_GT(frame::table_document_text(boxes).size(), 600'000u);
  ASSERT_GT(frame::table_document_text(lines(0)).size(), 600'000u);
  auto post = [&](const frame::TableList& deltas) {
    return client->Post("/datasnap/rest/TIgnora/%22ApplyChanges%22",
                        frame::delta_list_to_json(deltas, 1).dump(), "application/json");
  };
  auto one = post({{"qLinha", lines(10'000)}});
  EXPECT_EQ(one->status, 200) << one->body;
  auto both = post({{"qLinha", lines(20'000)}, {"qCaixa", boxes}});
  EXPECT_EQ(both->status, 500);
  EXPECT_TRUE(json::parse(both->body).contains("error")) << both->body;
  // Only the first post's 7000 lines are present; the oversized list wrote none of its rows.
  EXPECT_EQ(database.connect()->query("select count(*) from zenda_pcp.teste_linha").rows,
            (std::vector<std::vector<Value>>{{7000}}));
}

// qRegistro's handler runs in place of a statement, so its extra column is never refused. TRecusa
// accepts the name, and the call succeeds.
TEST_F(DeltaApplication, AnEntryRunInsteadOfItsStatementSharesTheTransaction) {
  frame::Table caixa = caixa_changes();
  change(caixa, RowState::Modified, {10, "A10", 99.0, 1, "Abate"}, {10, "A10", 12.5, 1, "Abate"});
  frame::Table registro;
  registro.name = "qRegistro";
  registro.fields = {{.name = "ID", .type = DataType::Integer},
                     {.name = "DESCRICAO", .type = DataType::Text},
                     {.name = "NAO_E_COLUNA", .type = DataType::Text}};
  change(registro, RowState::Inserted, {7, "Desossa", "x"});
  auto r = post("TRecusa", {{"qCaixa", caixa}, {"qRegistro", registro}});
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(rows("select descricao from zenda_pcp.teste_linha where id = 7"),
            (std::vector<std::vector<Value>>{{"Desossa"}}));

  frame::Table caixa2 = caixa_changes();
  change(caixa2, RowState::Modified, {11, "A11", 1.0, 1, "Abate"}, {11, "A11", 13.0, 1, "Abate"});
  // Copies the field list and then clears both rows and changes, since changes holds indexes into
  // rows.
  frame::Table falha = registro;
  falha.rows.clear();
  falha.changes.clear();
  change(falha, RowState::Inserted, {8, "falha", "x"});
  r = post("TRecusa", {{"qCaixa", caixa2}, {"qRegistro", falha}});
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(json::parse(r->body)["error"], "registro recusado");
  EXPECT_EQ(rows("select peso from zenda_pcp.teste_caixa where id = 11"),
            (std::vector<std::vector<Value>>{{13.0}}));
}

}  // namespace
