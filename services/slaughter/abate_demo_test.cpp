// The demo database serves a slaughter shift: the day's schedule, a badge
// read, a classification posted at the rail point and the anomalies it
// records, over HTTP as a terminal does it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "db/connection.h"
#include "frame/table_list_codec.h"
#include "services/demo_database.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"
#include "web/server_container.h"
#include "web/session_manager.h"

namespace {

// Fixture for the shift test: one demo database is built for the whole suite, while each test gets
// its own server, client and session header.
class AbateDemoShift : public ::testing::Test {
 protected:
  // Tests of the suite share these rows, so a carcass posted in one test keeps its stored values
  // and anomalies for any test that runs after it.
  static void SetUpTestSuite() { demo_ = new test_support::DemoDatabase; }
  static void TearDownTestSuite() { delete demo_; }
  // Static, so the member initializer of server below can call it; SetUpTestSuite has already run
  // when a test object is built.
  static std::string path() { return demo_->path(); }
  static test_support::DemoDatabase* demo_;

  // The configuration makes DEMO the default database and maps that alias to the demo file, so
  // service calls need no database argument.
  test_support::TestServer server{services::registry(),
                                  "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + path() + "\n"};
  // Declared after server, so it is built after the server starts and destroyed before the server
  // stops.
  std::unique_ptr<httplib::Client> client = server.client();
  httplib::Headers session;

  httplib::Result get(const std::string& path) {
    auto r = client->Get(("/datasnap/rest/" + path).c_str(), session);
    // Only the first answered call fills the header, so every later call joins that same server
    // session and sees what earlier calls set in it, such as the production line.
    if (r && session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    return r;
  }
  // Decodes result[0] as a table list and returns a copy of the named table; a failed call or a
  // missing table adds a non-fatal failure and yields an empty Table, which the caller's row-count
  // ASSERT then stops on.
  frame::Table table(const std::string& path, const std::string& name) {
    auto r = get(path);
    EXPECT_TRUE(r && r->status == 200) << path << " " << (r ? r->body : "");
    if (!r || r->status != 200) return {};
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, name);
    EXPECT_NE(t, nullptr) << path;
    return t ? *t : frame::Table{};
  }
  static std::string text(const frame::Table& t, std::size_t row, const std::string& field) {
    // An unknown field gives index -1, which the cast turns into a huge index, so at() throws
    // rather than reading a wrong column.
    const db::Value& v = t.rows.at(row).current.at(static_cast<std::size_t>(t.field_index(field)));
    return v.is_null() ? "" : v.as_text();
  }
  // Reads through a connection of its own rather than the server, so the check sees what the
  // posting stored; each entry is "motive@point", sorted so the comparison does not depend on
  // insertion order.
  std::vector<std::string> anomalies(int id) {
    db::Directory directory;
    directory.aliases["DEMO"] = path();
    auto c = db::connect({"DEMO", services::kDemoUser, services::kDemoPassword}, directory);
    const auto rs = c->query(
        "SELECT MOTIVO_DESCLASSIFICACAO || '@' || PONTO_CONTROLE FROM "
        "zenda_pec.historico_anomalia WHERE ID_REGISTRO_ABATE = :ID ORDER BY 1",
        {{"ID", db::Value(id)}});
    std::vector<std::string> out;
    for (const auto& row : rs.rows) out.push_back(row.at(0).as_text());
    return out;
  }
};
test_support::DemoDatabase* AbateDemoShift::demo_ = nullptr;

TEST_F(AbateDemoShift, ScheduleBadgeReadAndRailPosting) {
  const auto date = nlohmann::json::parse(get("TMarvane/GetDate")->body)["result"][0];
  const std::string today = date.get<std::string>();  // dd/mm/yyyy
  // The slashes are percent-encoded so the date stays one path segment; badge_date is the same
  // date as ddmmyyyy.
  const std::string url_today =
      today.substr(0, 2) + "%2F" + today.substr(3, 2) + "%2F" + today.substr(6);
  const std::string badge_date = today.substr(0, 2) + today.substr(3, 2) + today.substr(6);

  // The line is set first in the session; the schedule and badge calls that follow use that same
  // session.
  ASSERT_EQ(get("TAbate/SetLinhaProducao/1")->status, 200);
  const frame::Table escala = table("TAbate/GetEscala/1/" + url_today, "qEscala");
  ASSERT_EQ(escala.rows.size(), 1u);
  EXPECT_EQ(text(escala, 0, "NUMERO_LOTE"), "0002");
  EXPECT_EQ(text(escala, 0, "QUANTIDADE_CABECAS"), "40");
  EXPECT_EQ(text(escala, 0, "SIGLA_DESTINO"), "UE");
  EXPECT_EQ(text(escala, 0, "PRODUTOR_NOME"), "João Batista Pereira");

  // Badge 13: ear tag without a DIA document on the lot's permit.
  frame::Table carcass =
      table("TAbate/GetCracha/1/" + url_today + "/13" + badge_date, "qRegistroAbate");
  ASSERT_EQ(carcass.rows.size(), 1u);
  EXPECT_EQ(text(carcass, 0, "ID_REGISTRO_ABATE"), "53");
  EXPECT_EQ(anomalies(53), std::vector<std::string>{});

  // original keeps the record as read and current carries the edits, so the row goes out as a
  // modification of that record.
  frame::Row edited;
  edited.state = frame::RowState::Modified;
  edited.original = carcass.rows[0].current;
  edited.current = carcass.rows[0].current;
  // Setting the point to CAL is what makes ApplyChanges run the rail checks after storing the row.
  edited.current[static_cast<std::size_t>(carcass.field_index("ULTIMO_PONTO_ATUALIZADO"))] =
      db::Value("CAL");
  edited.current[static_cast<std::size_t>(carcass.field_index("ID_TIPIFICACAO_CARCACA"))] =
      db::Value(2);
  // The table is renamed to the change-set name ApplyChanges accepts, and changes = {0} marks its
  // only row as changed.
  carcass.name = "tRegistroAbate";
  carcass.rows = {edited};
  carcass.changes = {0};
  // The method name is sent quoted, with the quotes percent-encoded as %22.
  auto posted = client->Post("/datasnap/rest/TAbate/%22ApplyChanges%22", session,
                             frame::delta_list_to_json({{"tRegistroAbate", carcass}}, 1).dump(),
                             "application/json");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200) << posted->body;
  // Every female of the lot's pens already has a carcass record, so this one
  // also counts as more females than received.
  EXPECT_EQ(anomalies(53), (std::vector<std::string>{"B#D.I.A.@CAL", "S#RECEB@CAL"}));
  // The seeded chronology anomalies of the carcasses classified before.
  EXPECT_EQ(anomalies(41), std::vector<std::string>{"UE-IDADE@CRO"});
}

}  // namespace

// A terminal at rest gives its database connection back; its next call opens
// it again and finds the line it chose still set.
TEST_F(AbateDemoShift, IdleSessionClosesItsConnectionAndKeepsTheLine) {
  // The test drives the session manager directly, so it can expire connections without waiting out
  // the real idle time.
  web::SessionManager& sessions = server.container().sessions();
  ASSERT_EQ(get("TAbate/SetLinhaProducao/1")->status, 200);
  const frame::Table before = table("TAbate/GetTabelas", "tLinhaProducao");
  ASSERT_EQ(before.rows.size(), 1u);
  const std::string id = session.begin()->second.substr(std::string("dssession=").size());
  auto open_connections = [&] { return sessions.find(id)->data().connections().open_count(); };
  ASSERT_EQ(open_connections(), 1u);

  // An idle limit of 1 ms followed by a 20 ms sleep makes the connection expired when end_expired
  // runs; the session itself stays, since find still reaches it afterwards.
  sessions.set_connection_idle(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sessions.end_expired();
  EXPECT_EQ(open_connections(), 0u);
  // The long limit is restored so the connection reopened below is not closed again before it is
  // counted.
  sessions.set_connection_idle(std::chrono::hours(1));

  // This call has to reopen the connection, and the line id it reports must match the one chosen
  // before the expiry.
  const frame::Table after = table("TAbate/GetTabelas", "tLinhaProducao");
  ASSERT_EQ(after.rows.size(), 1u);
  EXPECT_EQ(text(after, 0, "ID_LINHA_PRODUCAO"), text(before, 0, "ID_LINHA_PRODUCAO"));
  EXPECT_EQ(open_connections(), 1u);
}
