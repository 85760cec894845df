// The loading walk on the demo database over HTTP, as scripts/loading-walk.sh
// does it: today's load list, its items, a scanned box and its checks, a box
// loaded, item, order and load list closed, a reversal, a grouping by weight
// and the customer label.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/shipping/expedicao_test_fixture.h"

namespace {

using db::Value;
using expedicao_test::decoded_reason;

// Test fixture that walks the demo database over HTTP. One database is shared by the whole suite,
// and each test gets its own server and client over it.
class ExpedicaoDemo : public ::testing::Test {
 protected:
  // The demo database is created once for the suite and deleted at teardown. Changes a test makes,
  // such as a loaded box or a closed list, stay for any later test in the suite.
  static void SetUpTestSuite() { demo_ = new test_support::DemoDatabase; }
  static void TearDownTestSuite() { delete demo_; }
  static test_support::DemoDatabase* demo_;

  // This initializer runs per test after SetUpTestSuite has set demo_. It makes the demo file the
  // server's default database under the alias DEMO.
  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + demo_->path() + "\n"};
  // This depends on `server` being declared, and so built, before it.
  std::unique_ptr<httplib::Client> client = server.client("EXPEDICAO", "expedicao");
  httplib::Headers session;

  httplib::Result get(const std::string& path) {
    auto r = client->Get(("/datasnap/rest/TExpedicao/" + path).c_str(), session);
    if (r && session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    return r;
  }
  // Gives 0 when there was no answer, so a comparison with 200 or 500 fails instead of crashing.
  int status(const std::string& path) {
    auto r = get(path);
    return r ? r->status : 0;
  }
  // Decodes the first element of "result" as a table list and copies out the named table. On a bad
  // status or a missing table, it records a non-fatal failure and returns an empty table, so the
  // caller's size check catches it.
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
  // Gives a null Value for an unknown field or a row past the end, so the EXPECT fails instead of
  // indexing out of range.
  static Value value(const frame::Table& t, std::size_t row, const char* field) {
    const int i = t.field_index(field);
    return i < 0 || row >= t.rows.size() ? Value() : t.rows[row].current[std::size_t(i)];
  }
  // The table is renamed to the change set name the server dispatches on. Returns "" when the
  // server accepts the changes, the decoded reason phrase when it refuses, and "no answer" when
  // nothing came back.
  std::string apply(const std::string& name, frame::Table t) {
    t.name = name;
    auto r = client->Post("/datasnap/rest/TExpedicao/%22ApplyChanges%22", session,
                          frame::delta_list_to_json({{name, t}}, 1).dump(), "application/json");
    if (!r) return "no answer";
    return r->status == 200 ? "" : decoded_reason(r->reason);
  }
  // The table's first row with one column changed, as the terminal edits it.
  static frame::Table edited(frame::Table t, const char* field, Value v) {
    // `at` throws when the read table has no rows.
    frame::Row row = t.rows.at(0);
    // Keeping the old values in `original` lets the server tell the edited column from the rest.
    // Only this one row stays, as change 0.
    row.original = row.current;
    row.current[std::size_t(t.field_index(field))] = std::move(v);
    row.state = frame::RowState::Modified;
    t.rows = {row};
    t.changes = {0};
    return t;
  }
};

test_support::DemoDatabase* ExpedicaoDemo::demo_ = nullptr;

// The steps depend on each other in order: the box is loaded before the item, order and list are
// closed, and the reversal undoes that loaded box.
TEST_F(ExpedicaoDemo, LoadingWalk) {
  frame::Table romaneio = table("getRomaneio/1", "tRomaneio");
  ASSERT_EQ(romaneio.rows.size(), 1u);
  EXPECT_EQ(value(romaneio, 0, "SEQUENCIAL_ROMANEIO"), Value(66010));
  EXPECT_EQ(value(romaneio, 0, "STATUS_QUANTIDADE"), Value("0/2"));
  EXPECT_EQ(table("getItensPedido/66010", "tItemPedido").rows.size(), 3u);
  // The scanned box number is ID_LOTE 66304 padded with zeros to nine digits, the same number the
  // loaded row uses below.
  EXPECT_EQ(table("GetValidaEtiqueta/000066304/0", "tValidarEtiquetaExpedicao").rows.size(), 1u);

  // Box 66304 passes the production check, while 66307 and 66308 are refused with status 500.
  EXPECT_EQ(status("validarBloqueioProducao/1/66304"), 200);
  EXPECT_EQ(status("validarBloqueioProducao/1/66307"), 500);
  EXPECT_EQ(status("validarBloqueioProducao/1/66308"), 500);
  EXPECT_EQ(status("validarExigenciaExportacaoQuartos/1/64501/64040"), 200);
  EXPECT_EQ(table("getItemCampanhaFIFO/66101/66001/000066304", "tItemCampanhaFIFO").rows.size(),
            1u);

  // One box loaded on the item sold by weight.
  frame::Table movimento = table("getMovimentoSaida/66010", "tMovimentoSaida");
  // The inserted row is built in the server's column order. Any column not in the map below is
  // sent as null.
  frame::Row row;
  row.state = frame::RowState::Inserted;
  for (const auto& f : movimento.fields) {
    const std::map<std::string, Value> values = {{"ID_ITEM_PEDIDO_LOTE", Value(70001)},
                                                 {"SEQUENCIAL_ITEM_PEDIDO", Value(66101)},
                                                 {"ID_LOTE", Value(66304)},
                                                 {"NUMERO_CAIXA", Value("000066304")},
                                                 {"PESO", Value(20.4)},
                                                 {"QUANTIDADE", Value(1)},
                                                 {"SEQUENCIAL_PRODUTO", Value(11)},
                                                 {"USUARIO_CRIACAO", Value("EXPEDICAO")}};
    auto it = values.find(f.name);
    row.current.push_back(it == values.end() ? Value() : it->second);
  }
  movimento.rows = {row};
  movimento.changes = {0};
  // An empty string means the server accepted the insert.
  EXPECT_EQ(apply("tMovimentoSaida", movimento), "");

  // Each close re-reads its table first, so the row's original values match what the database
  // holds after the steps before it.
  EXPECT_EQ(apply("tItemPedido",
                  edited(table("getItensPedido/66010", "tItemPedido"), "EXPEDIDO", Value(1))),
            "");
  EXPECT_EQ(apply("tPedidos", edited(table("getPedidos/66010", "tPedidos"), "EXPEDIDO", Value(1))),
            "");
  EXPECT_EQ(apply("tRomaneio",
                  edited(table("getRomaneio/1", "tRomaneio"), "EXPEDICAO_ENCERRADA", Value(1))),
            "");
  // The list is read again to see what closing it changed.
  romaneio = table("getRomaneio/1", "tRomaneio");
  // Closing the list ships every order on it, the EU order too.
  EXPECT_EQ(value(romaneio, 0, "STATUS_QUANTIDADE"), Value("2/2"));
  // Only one box was loaded, yet both orders count as shipped.
  EXPECT_EQ(value(romaneio, 0, "QUANTIDADE_EXPEDIDA"), Value(1));
  EXPECT_EQ(value(romaneio, 0, "EXPEDICAO_ENCERRADA"), Value(1));

  // The path carries, in order, the box number, order item 66101, reason 66001 and quantity 1.
  EXPECT_EQ(status("setItemPedidoLoteEstorno/000066304/66101/66001/1"), 200);

  // `%2C` is an encoded comma, so three boxes, 66301 to 66303, are grouped into one entry box.
  const frame::Table lote =
      table("inserirLoteAgrupado/66301%2C66302%2C66303/EL/0/20/2/false", "tLoteEntrada");
  ASSERT_EQ(lote.rows.size(), 1u);
  // The grouped box must come back with a weight of exactly 20.0.
  EXPECT_EQ(value(lote, 0, "PESO").as_double(), 20.0);

  // The path follows GetZPLEtiquetaCliente's parameters in order: layout, box, order, customer,
  // trade name, an empty product code (the double slash), the production date with its slashes
  // encoded, label quantity, weight 20.4, tare 0.95, entry box 66304 and 1 piece.
  auto r = get("GetZPLEtiquetaCliente/66700/000066304/66100/1/Exemplo//" +
               std::string("01%2F12%2F2026") + "/1/20.4/0.95/66304/1");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  // The label text is the first element of "result".
  const std::string label = nlohmann::json::parse(r->body)["result"][0];
  // The merged label must carry the customer name from the template's query and the box number
  // that was bound.
  EXPECT_NE(label.find("Supermercados Exemplo"), std::string::npos) << label;
  EXPECT_NE(label.find("000066304"), std::string::npos) << label;
}

}  // namespace
