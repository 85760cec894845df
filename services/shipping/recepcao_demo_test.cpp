// The dock walk on the demo database over HTTP, as scripts/dock-walk.sh does
// it: plan, orders, products, destinations, a label, a pallet label, a box
// of a composition, a manual box, summaries, reversal, close, undo and a
// returned box read from its printed label.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "services/shipping/expedicao_test_fixture.h"

namespace {

using db::Value;
using expedicao_test::decoded_reason;
using expedicao_test::today_text;

// Fixture for the dock walk. The demo database is created once for the whole suite. Each test gets
// a new server and client on it, and `session` stays empty until the first answer.
class RecepcaoDemo : public ::testing::Test {
 protected:
  // The database must exist before any fixture instance is built, because the `server` member
  // initialiser reads `demo_->path()`.
  static void SetUpTestSuite() { demo_ = new test_support::DemoDatabase; }
  static void TearDownTestSuite() { delete demo_; }
  static test_support::DemoDatabase* demo_;

  // The server's configuration names a single database, DEMO, at the suite's demo path, and makes
  // it the default.
  test_support::TestServer server{
      services::registry(), "[Server]\nDatabase=DEMO\n[Databases]\nDEMO=" + demo_->path() + "\n"};
  std::unique_ptr<httplib::Client> client = server.client();
  httplib::Headers session;

  httplib::Result get(const std::string& path, const std::string& module = "TExpedicao") {
    auto r = client->Get(("/datasnap/rest/" + module + "/" + path).c_str(), session);
    // The session is only set while `session` is empty, so the swap in the permission step is what
    // moves the calls to another session.
    if (r && session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    return r;
  }
  // Fetches a method's result and returns the named table from `result[0]`. On a failed call or a
  // missing table it records a non-fatal failure and returns an empty `Table`, so `column()` then
  // gives an empty vector.
  frame::Table table(const std::string& path, const std::string& name,
                     const std::string& module = "TExpedicao") {
    auto r = get(path, module);
    EXPECT_TRUE(r && r->status == 200) << path << " " << (r ? r->body : "");
    if (!r || r->status != 200) return {};
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, name);
    EXPECT_NE(t, nullptr) << path;
    return t ? *t : frame::Table{};
  }
  // Returns the text of one field for every row, with null as "". A field the table lacks gives an
  // empty vector rather than an error.
  static std::vector<std::string> column(const frame::Table& t, const char* field) {
    std::vector<std::string> out;
    const int i = t.field_index(field);
    if (i < 0) return out;
    for (const auto& row : t.rows)
      out.push_back(row.current[std::size_t(i)].is_null() ? ""
                                                          : row.current[std::size_t(i)].as_text());
    return out;
  }
  // A read of the dock terminal: the columns of tItemRecebimento, one new row.
  std::string post(std::map<std::string, Value> values) {
    // The items of order 65001 are fetched only for their field list, in the server's order.
    // Clearing the rows leaves the new row as the only one sent.
    frame::Table t = table("getItensRecebimento/65001", "tItemRecebimento");
    t.rows.clear();
    frame::Row row;
    row.state = frame::RowState::Inserted;
    // Values whose names are not fields of the table are dropped; fields not given are sent as
    // null.
    for (const auto& f : t.fields) {
      auto it = values.find(f.name);
      row.current.push_back(it == values.end() ? Value() : it->second);
    }
    t.rows.push_back(row);
    // `changes = {0}` lists the single row as the one change to apply.
    t.changes = {0};
    // Returns "" on status 200, the decoded reason otherwise, and "no answer" when no response
    // came.
    auto r = client->Post("/datasnap/rest/TExpedicao/%22ApplyChanges%22", session,
                          frame::delta_list_to_json({{"tItemRecebimento", t}}, 1).dump(),
                          "application/json");
    if (!r) return "no answer";
    return r->status == 200 ? "" : decoded_reason(r->reason);
  }
  // A label read with the walk's defaults: company 1, label entry "L", destination 65001,
  // warehouse 20, stock type "E". Callers add or override the item id and other fields.
  static std::map<std::string, Value> read(std::int64_t order, const std::string& codbar) {
    return {{"CODBAR", Value(codbar)},
            {"ID_RECEPCAO_PRODUTO", Value(order)},
            {"CODIGO_EMPRESA", Value(1)},
            {"FORMA_ENTRADA", Value("L")},
            {"USUARIO", Value("DEMO")},
            {"NOME_TERMINAL", Value("DOCA01")},
            {"DATA_RECEPCIONADA", Value(db::DateTime::now().date_only())},
            {"ID_DESTINO_RECEPCAO_PRODUTO", Value(65001)},
            {"CODIGO_ALMOXARIFADO", Value(20)},
            {"TIPO_ESTOQUE", Value("E")}};
  }
  // Builds the box number from the two digits: for example n = 13 gives "0000650013", which fits
  // in the 16-byte buffer with its terminator. It is then wrapped by `expedicao_test::label` with
  // "02".
  static std::string label(int n) {
    char box[16];
    std::snprintf(box, sizeof box, "00006500%02d", n);
    return expedicao_test::label(box, "02");
  }
};

// Set by SetUpTestSuite and deleted by TearDownTestSuite.
test_support::DemoDatabase* RecepcaoDemo::demo_ = nullptr;

TEST_F(RecepcaoDemo, DockWalk) {
  const std::string day = today_text();
  // Each '/' of the date becomes %2F, so the date stays one path segment.
  std::string path_day = day;
  for (auto pos = path_day.find('/'); pos != std::string::npos; pos = path_day.find('/'))
    path_day.replace(pos, 1, "%2F");

  // The plan's receiving types, in the order the server lists them.
  EXPECT_EQ(column(table("getPlanoRecebimento/1/A", "qPlanoRecebimento"), "TIPO_RECEPCAO"),
            (std::vector<std::string>{"C", "D", "R", "E"}));
  const frame::Table transfers = table("getOrdensRecebimento/1/E/A/0", "tOrdemRecebimento");
  EXPECT_EQ(column(transfers, "ID_RECEPCAO_PRODUTO"), std::vector<std::string>{"65001"});
  EXPECT_EQ(column(transfers, "NOME"),
            std::vector<std::string>{"Frigorífico Tarvos Filial Norte Ltda"});
  EXPECT_EQ(column(table("GetProdutoProgramado/65001/" + path_day, "tProdutoProgramado"),
                   "CODIGO_PRODUTO"),
            (std::vector<std::string>{"200102", "650001", "200101"}));
  EXPECT_EQ(column(table("getDestinosRecepcao/65001/0/L/" + path_day, "qDestinoRecepcao"),
                   "DESCRICAO_ESTOQUE"),
            (std::vector<std::string>{"Câmara de estocagem 02", "OP 64001"}));

  // A loose box, then the pallet of 12 taken over under its number.
  EXPECT_EQ(post([&] {
              // The loose box gets a fixed item id, 65901, so the reversal step can find it by
              // that id.
              auto r = read(65001, label(13));
              r["ID_ITEM_RECEPCAO_PRODUTO"] = Value(65901);
              return r;
            }()),
            "");
  // The pallet label's boxes come from the consistency records: 1 loose box plus 12 pallet boxes
  // gives the 13 items checked next.
  EXPECT_EQ(post(read(65001, "P65100")), "");
  EXPECT_EQ(table("getItensRecebimento/65001", "tItemRecebimento").rows.size(), 13u);
  EXPECT_EQ(
      column(table("getEstornoRecepcao/65001/P65100/x", "tEstornoRecepcao"), "DATA_ETIQUETA").at(0),
      "12/12");
  // Past a third of its life: EXPEDICAO may not receive it, DEMO may.
  {
    // A client logged in as EXPEDICAO, with an empty session of its own. Both are swapped in so
    // `post()` uses them, and swapped back afterwards so the DEMO session resumes.
    auto expedicao = server.client("EXPEDICAO", "expedicao");
    httplib::Headers own;
    std::swap(client, expedicao);
    std::swap(session, own);
    EXPECT_EQ(post(read(65001, label(15))),
              "Produto já atingiu 1/3 de vida! Usuário sem pemissão para realizar a entrada desse "
              "Produto!");
    std::swap(client, expedicao);
    std::swap(session, own);
  }
  // The same box 15 is accepted under DEMO's session.
  EXPECT_EQ(post([&] {
              auto r = read(65001, label(15));
              r["ID_ITEM_RECEPCAO_PRODUTO"] = Value(65903);
              return r;
            }()),
            "");
  // Box 14 read for the barbecue kit: received as the kit's picanha.
  EXPECT_EQ(column(table("GetProdutoProgramadoComposicao/65001", "qProdutoProgramadoComposicao"),
                   "CODIGO_PRODUTO"),
            (std::vector<std::string>{"200101", "200102"}));
  // With `POSSUI_COMPOSICAO` 1 and origin 65001, the box's product is checked against the kit's
  // composition list rather than against an informed product.
  EXPECT_EQ(post([&] {
              auto r = read(65001, label(14));
              r["ID_ITEM_RECEPCAO_PRODUTO"] = Value(65905);
              r["POSSUI_COMPOSICAO"] = Value(1);
              r["SEQUENCIAL_PRODUTO_ORIGEM"] = Value(65001);
              return r;
            }()),
            "");
  {
    const frame::Table items = table("getItensRecebimento/65001", "tItemRecebimento");
    const auto ids = column(items, "ID_ITEM_RECEPCAO_PRODUTO");
    // ASSERT stops the test if the item is missing, before `at()` is called with an out-of-range
    // index.
    const auto at = std::find(ids.begin(), ids.end(), "65905") - ids.begin();
    ASSERT_LT(std::size_t(at), ids.size());
    // The stored product is the label's product, 11; the kit stays in `SEQUENCIAL_PRODUTO_ORIGEM`.
    EXPECT_EQ(column(items, "SEQUENCIAL_PRODUTO").at(std::size_t(at)), "11");
    EXPECT_EQ(column(items, "SEQUENCIAL_PRODUTO_ORIGEM").at(std::size_t(at)), "65001");
  }
  // A manual box on the entry-form order.
  auto manual = read(65002, "");
  // Manual entry on order 65002, with an empty barcode: the posting takes the manual path, using
  // the typed box number, product, quantity and weight.
  manual["FORMA_ENTRADA"] = Value("M");
  manual["SEQUENCIAL_PRODUTO"] = Value(11);
  manual["NUMERO_CAIXA"] = Value("MANUAL-65001");
  manual["QUANTIDADE"] = Value(1);
  manual["PESO"] = Value(19.5);
  manual["ID_ITEM_RECEPCAO_PRODUTO"] = Value(65902);
  EXPECT_EQ(post(manual), "");

  // Order 65001 holds 15 boxes: loose box 13, the 12 pallet boxes, box 15 and box 14. The manual
  // box was posted on order 65002.
  EXPECT_EQ(column(table("getResumoRecebimento/65001/" + path_day, "qResumoRecebimento"),
                   "QUANTIDADE_TOTAL"),
            std::vector<std::string>{"15"});
  // Reversal of the loose box, close and undo.
  EXPECT_EQ(column(table("getEstornoRecepcao/65001/" + label(13).substr(4, 12) + "/x",
                         "tEstornoRecepcao"),
                   "ID_ITEM_RECEPCAO_PRODUTO"),
            std::vector<std::string>{"65901"});
  // The reversal is done by item id, after the lookup by label text has returned that id.
  EXPECT_EQ(get("setEstornarRecebimento/E/1/65901")->status, 200);
  // Once the order is closed, a read on it is refused with the closed-order message. Undoing the
  // close reopens the order.
  EXPECT_EQ(get("setEncerrarRecebimento/65001/E")->status, 200);
  EXPECT_EQ(post(read(65001, label(14))), "Atenção! Esta Recepção já foi encerrada!");
  EXPECT_EQ(get("setDesfazerEncerramentoRecebimento/65001/E")->status, 200);
  // The tracked order still has labels to read.
  auto refused = get("setEncerrarRecebimento/65003/R");
  // The refusal comes back as a JSON body with an "error" field, not as a reason phrase.
  EXPECT_EQ(nlohmann::json::parse(refused->body)["error"],
            "Encerramento não permitido! Existe(m) existe(m) etiqueta(s) pendente(s) de leitura. "
            "Verifique!");
  // A returned box of the invoiced order, read from its printed 40-character label.
  const std::string zpl =
      column(table("GetEtiquetaProdutoZPL/000065005102/650", "tResultZPL", "TEstoque"), "TEXTO_ZPL")
          .at(0);
  // The printed barcode text lies between the 14-character marker "^BCN,80,Y,N^FD" and the next
  // "^FS".
  const auto start = zpl.find("^BCN,80,Y,N^FD") + 14;
  const std::string printed = zpl.substr(start, zpl.find("^FS", start) - start);
  EXPECT_EQ(printed, label(51));
  // The read is posted on order 65004, with destination 65001 overriding the default, and must
  // leave exactly one item on that order.
  auto returned = read(65004, printed);
  returned["ID_ITEM_RECEPCAO_PRODUTO"] = Value(65904);
  returned["ID_DESTINO_RECEPCAO_PRODUTO"] = Value(65001);
  EXPECT_EQ(post(returned), "");
  EXPECT_EQ(table("getItensRecebimento/65004", "tItemRecebimento").rows.size(), 1u);
}

}  // namespace
