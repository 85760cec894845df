// TPicking.ApplyChanges read back from the database, and the cart label on
// the test CUPS daemon's fake printers: what a case file cannot say.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

using db::Value;

// Members are built in declaration order before the constructor body runs. printing_ and database
// must come before server, whose configuration text reads both, and server must come before
// client. The seed script therefore runs after the server is already up.
class PickingTest : public ::testing::Test {
 protected:
  // printing_ is appended verbatim to the server's configuration; the default empty text adds no
  // printing section.
  explicit PickingTest(const std::string& printing = {}) : printing_(printing) {
    sql(test_support::read_seed_file("services/picking/cases/seed.sql"));
  }

  void sql(const std::string& script) {
    // Each call opens a fresh connection for this script alone.
    auto conn = database.connect();
    test_support::run_sql(*conn, script);
  }
  // The first column of every row of a statement, as text ("null" for null).
  std::vector<std::string> read(const std::string& statement) {
    auto conn = database.connect();
    std::vector<std::string> values;
    for (const auto& row : conn->query(statement).rows)
      values.push_back(row.at(0).is_null() ? "null" : row.at(0).as_text());
    return values;
  }

  httplib::Result get(const std::string& path) {
    // Every path is relative to TPicking's REST root, and each request carries the session header
    // once one has been kept.
    auto r = client->Get(("/datasnap/rest/TPicking/" + path).c_str(), session);
    keep_session(r);
    return r;
  }
  frame::Table table(const std::string& path, const std::string& name) {
    auto r = get(path);
    // A failed read records a non-fatal failure and yields an empty Table, so the test goes on and
    // its later checks show the consequence.
    EXPECT_TRUE(r && r->status == 200) << path << " " << (r ? r->body : "");
    if (!r || r->status != 200) return {};
    // The service body holds the table list as the first element of "result".
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, name);
    EXPECT_NE(t, nullptr) << path;
    return t ? *t : frame::Table{};
  }
  httplib::Result apply(const frame::TableList& list) {
    // The method name travels quoted, as %22ApplyChanges%22.
    auto r = client->Post("/datasnap/rest/TPicking/%22ApplyChanges%22", session,
                          frame::delta_list_to_json(list, 1).dump(), "application/json");
    keep_session(r);
    return r;
  }

  // The read rows whose `key` is `id`, edited, under the change set's name.
  static frame::Table edited(const frame::Table& read, const std::string& name,
                             const std::string& key, std::int64_t id,
                             const std::map<std::string, Value>& edits) {
    // The result keeps the read table's fields but starts with no rows. Each row whose key equals
    // id becomes a Modified row with the read values as both original and current. The edits then
    // overwrite current only, and the row's index is recorded in changes. If no row matches, the
    // change set has nothing to apply.
    frame::Table changes = read;
    changes.name = name;
    changes.rows.clear();
    changes.changes.clear();
    const auto k = static_cast<std::size_t>(read.field_index(key));
    for (const auto& row : read.rows) {
      if (row.current[k].as_integer() != id) continue;
      frame::Row r{frame::RowState::Modified, row.current, row.current};
      for (const auto& [field, value] : edits)
        r.current[static_cast<std::size_t>(changes.field_index(field))] = value;
      changes.changes.push_back(changes.rows.size());
      changes.rows.push_back(std::move(r));
    }
    return changes;
  }
  static void add(frame::TableList& list, frame::Table t) {
    std::string name = t.name;
    list.push_back({std::move(name), std::move(t)});
  }
  static frame::Table inserted(const std::string& name, const std::vector<std::string>& fields,
                               const std::vector<Value>& values) {
    frame::Table t;
    t.name = name;
    // fields and values must have the same length. Each field takes its value's type, and a null
    // value, which has no type of its own, is typed Text.
    for (std::size_t i = 0; i < fields.size(); ++i)
      t.fields.push_back(
          {.name = fields[i], .type = values[i].is_null() ? db::DataType::Text : values[i].type()});
    // The single row is Inserted with no original values and is change 0.
    t.changes.push_back(0);
    t.rows.push_back({frame::RowState::Inserted, values, {}});
    return t;
  }

  std::string printing_;
  test_support::TestDatabase database;
  // The configuration names the test alias as the server's database, maps that alias to this
  // database's file, and then adds printing_.
  test_support::TestServer server{services::registry(),
                                  "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                      "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                      database.path() + "\n" + printing_};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
  httplib::Headers session;

 private:
  void keep_session(const httplib::Result& r) {
    // Only the first response that arrives sets the header; later sessions are ignored, so every
    // request shares one session.
    if (r && session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
  }
};

// Noon; the checks read back only HH24:MI, hence 12:00.
const db::DateTime kNoon = db::DateTime::from_parts(2026, 12, 1, 12, 0, 0);

// One change list holds every change set that ApplyChanges accepts, plus tOutraTabela, which it
// does not list. Success is a 200 with an empty result.
TEST_F(PickingTest, EveryAcceptedChangeSetIsWrittenAndOthersAreIgnored) {
  frame::TableList list;
  add(list, edited(table("GetCarrinho/2", "tCarrinho"), "tCarrinho", "ID_SEPARACAO", 2,
                   {{"USUARIO_ATRIBUIDO", Value("PEDRO")},
                    {"DATA_CONCLUSAO", Value(kNoon)},
                    {"ID_PALLET", Value(std::int64_t{71})},
                    {"ANDAMENTO", Value("33%")},
                    {"TOTAL_ITENS_CARRINHO", Value(std::int64_t{999})}}));
  add(list,
      inserted("tItensSeparados",
               {"ID_SEPARACAO_ITEM_LEITURA", "ID_SEPARACAO_ITEM", "ID_LOTE_ENTRADA", "USUARIO",
                "DATA_LEITURA", "QUANTIDADE", "TIPO_LEITURA"},
               {Value(std::int64_t{900}), Value(std::int64_t{13}), Value(std::int64_t{3302}),
                Value("PEDRO"), Value(kNoon), Value(std::int64_t{1}), Value(std::int64_t{0})}));
  add(list, inserted("tOutraTabela", {"ID"}, {Value(std::int64_t{1})}));
  add(list, inserted("tSeparacaoOcorrencia",
                     {"ID_SEPARACAO_OCORRENCIA", "ID_SEPARACAO", "CODIGO_OCORRENCIA",
                      "ID_SEPARACAO_ITEM", "QUANTIDADE"},
                     {Value(std::int64_t{900}), Value(std::int64_t{2}), Value(std::int64_t{1}),
                      Value(std::int64_t{13}), Value(std::int64_t{3})}));
  add(list,
      inserted(
          "tConferenciaCarrinho",
          {"ID_SEPARACAO_CONFERENCIA", "ID_SEPARACAO", "CONTAGEM1_QUANTIDADE", "SITUACAO"},
          {Value(std::int64_t{900}), Value(std::int64_t{2}), Value(std::int64_t{9}), Value("C1")}));
  add(list, inserted("tConferenciaItem",
                     {"ID_SEPARACAO_CONFERENCIA_ITEM", "ID_SEPARACAO_CONFERENCIA",
                      "ID_LOTE_ENTRADA", "USUARIO"},
                     {Value(std::int64_t{900}), Value(std::int64_t{900}), Value(std::int64_t{3202}),
                      Value("ANA")}));
  // The slashes in the date argument are percent-encoded so they stay inside one path segment.
  add(list, edited(table("GetListaRessuprimento/01%2F12%2F2026/50", "tListaRessuprimento"),
                   "tListaRessuprimento", "ID_LOTE_SEPARACAO", 50,
                   {{"DATA_INICIO", Value(kNoon)}, {"DESCRICAO_PLANO", Value("Outro")}}));
  add(list, edited(table("GetRessuprimentoLeitura/50/3", "tRessuprimentoLeitura"),
                   "tRessuprimentoLeitura", "ID_LOTE_SEPARACAO_LEITURA", 3,
                   {{"DATA_LEITURA", Value(kNoon)}, {"USUARIO", Value("EMPILHADOR")}}));
  add(list, inserted("tRessuprimentoOcorrencia",
                     {"ID_LOTE_SEPARACAO_OCORRENCIA", "ID_LOTE_SEPARACAO", "CODIGO_OCORRENCIA",
                      "SEQUENCIAL_PRODUTO", "ID_PALLET"},
                     {Value(std::int64_t{900}), Value(std::int64_t{50}), Value(std::int64_t{2}),
                      Value(std::int64_t{33}), Value(std::int64_t{90})}));
  add(list, edited(table("GetConferenciaPorLeitura/2/7890000003201", "tConferenciaPorLeitura"),
                   "tConferenciaPorLeitura", "ID_SEPARACAO_ITEM_LEITURA", 202,
                   {{"CONFERIDO", Value(std::int64_t{1})},
                    {"USUARIO_CONFERENCIA", Value("ANA")},
                    {"QUANTIDADE_AGRUPADA", Value(std::int64_t{77})}}));
  auto r = apply(list);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->reason << " " << r->body;
  EXPECT_EQ(nlohmann::json::parse(r->body), nlohmann::json::parse(R"({"result":[]})"));

  // TOTAL_ITENS_CARRINHO was also edited, to 999, but is not read back here.
  EXPECT_EQ(read("SELECT USUARIO_ATRIBUIDO || ' ' || ID_PALLET || ' ' || ANDAMENTO || ' ' ||"
                 " TO_CHAR(DATA_CONCLUSAO, 'HH24:MI') FROM zenda_ven.separacao"
                 " WHERE ID_SEPARACAO = 2"),
            std::vector<std::string>{"PEDRO 71 33% 12:00"});
  EXPECT_EQ(read("SELECT USUARIO FROM zenda_ven.separacao_item_leitura"
                 " WHERE ID_SEPARACAO_ITEM_LEITURA = 900"),
            std::vector<std::string>{"PEDRO"});
  EXPECT_EQ(read("SELECT QUANTIDADE FROM zenda_ven.separacao_ocorrencia"
                 " WHERE ID_SEPARACAO_OCORRENCIA = 900"),
            std::vector<std::string>{"3"});
  EXPECT_EQ(read("SELECT SITUACAO FROM zenda_ven.separacao_conferencia"
                 " WHERE ID_SEPARACAO_CONFERENCIA = 900"),
            std::vector<std::string>{"C1"});
  EXPECT_EQ(read("SELECT USUARIO FROM zenda_ven.separacao_conferencia_item"
                 " WHERE ID_SEPARACAO_CONFERENCIA_ITEM = 900"),
            std::vector<std::string>{"ANA"});
  // DESCRICAO_PLANO is the alias of DESCRICAO in tListaRessuprimento. The edit to "Outro" leaves
  // DESCRICAO as it was, while DATA_INICIO takes the new noon value.
  EXPECT_EQ(read("SELECT DESCRICAO || ' ' || TO_CHAR(DATA_INICIO, 'HH24:MI')"
                 " FROM zenda_ven.lote_separacao WHERE ID_LOTE_SEPARACAO = 50"),
            std::vector<std::string>{"Plano do dia 12:00"});
  EXPECT_EQ(read("SELECT USUARIO FROM zenda_ven.lote_separacao_leitura"
                 " WHERE ID_LOTE_SEPARACAO_LEITURA = 3"),
            std::vector<std::string>{"EMPILHADOR"});
  EXPECT_EQ(read("SELECT ID_PALLET FROM zenda_ven.lote_separacao_ocorrencia"
                 " WHERE ID_LOTE_SEPARACAO_OCORRENCIA = 900"),
            std::vector<std::string>{"90"});
  // CONFERIDO and USUARIO_CONFERENCIA are written, but QUANTIDADE still reads 5: the edit of
  // QUANTIDADE_AGRUPADA to 77 does not reach it.
  EXPECT_EQ(read("SELECT CONFERIDO || ' ' || USUARIO_CONFERENCIA || ' ' || QUANTIDADE"
                 " FROM zenda_ven.separacao_item_leitura WHERE ID_SEPARACAO_ITEM_LEITURA = 202"),
            std::vector<std::string>{"1 ANA 5"});
}

// The cart edit comes first, and the reading's TIPO_LEITURA of 7 breaks a check constraint. Both
// changes are undone together, the constraint name reaches the HTTP reason, and the body is still
// an empty JSON result.
TEST_F(PickingTest, AFailingReadingKeepsNothingAndShowsTheDatabaseMessageOnTheStatusLine) {
  frame::TableList list;
  add(list, edited(table("GetCarrinho/2", "tCarrinho"), "tCarrinho", "ID_SEPARACAO", 2,
                   {{"USUARIO_ATRIBUIDO", Value("PEDRO")}}));
  add(list, inserted("tItensSeparados",
                     {"ID_SEPARACAO_ITEM_LEITURA", "ID_SEPARACAO_ITEM", "TIPO_LEITURA"},
                     {Value(std::int64_t{900}), Value(std::int64_t{13}), Value(std::int64_t{7})}));
  auto r = apply(list);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(r->reason.find("CK_SEPARACAO_ITEM_LEITURA_TIPO"), std::string::npos) << r->reason;
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json;charset=UTF-8");
  EXPECT_EQ(nlohmann::json::parse(r->body), nlohmann::json::parse(R"({"result":[]})"));
  // The NVL shows that the cart's assigned user stayed null.
  EXPECT_EQ(read("SELECT NVL(USUARIO_ATRIBUIDO, 'ninguém') FROM zenda_ven.separacao"
                 " WHERE ID_SEPARACAO = 2"),
            std::vector<std::string>{"ninguém"});
  EXPECT_EQ(read("SELECT COUNT(1) FROM zenda_ven.separacao_item_leitura"
                 " WHERE ID_SEPARACAO_ITEM_LEITURA = 900"),
            std::vector<std::string>{"0"});
}

// A private CUPS daemon for one test: queue "Zebra_Picking" and the default
// queue "Padrao", each on its own fake printer. Started before the server
// that is told its socket.
struct PickingPrinters {
  // Queues are added in the constructor body, after the two printers and the daemon have been
  // built in their declared order.
  PickingPrinters() {
    cups.add_queue("Zebra_Picking", picking.uri());
    cups.add_queue("Padrao", padrao.uri());
    cups.set_default("Padrao");
  }
  test_support::FakeLabelPrinter picking;
  test_support::FakeLabelPrinter padrao;
  test_support::CupsDaemon cups;
};

// PickingPrinters is listed first so it is built before PickingTest, whose server is configured
// with the daemon's socket path.
class PickingLabelTest : protected PickingPrinters, public PickingTest {
 protected:
  PickingLabelTest() : PickingTest("[Printing]\nCupsServer=" + cups.socket_path() + "\n") {}

  // Template 0 with its body in the 300 dpi column only and the data query
  // keyed by its first parameter.
  void template_zero(const std::string& body) {
    // The body is pasted into a SQL string literal unescaped, so it must hold no single quote. The
    // row sets ATIVO 0 and NOVO_LAYOUT 1. Its data query keys the cart by :carrinho and reaches
    // the vehicle plate through the cart's romaneio.
    sql("INSERT INTO zenda_ven.layout_exp (ID_LAYOUT_EXP, DESCRICAO, SQL, LAYOUT_ETIQUETA_300DPI,"
        " ATIVO, NOVO_LAYOUT) VALUES (0, 'Carrinho',"
        " 'SELECT s.id_separacao, s.ordem_embarque, r.placa_veiculo FROM zenda_ven.separacao s,"
        " zenda_ven.romaneio_separacao rs, zenda_ven.romaneio r WHERE s.id_separacao = :carrinho"
        " AND rs.id_romaneio_separacao = s.id_romaneio_separacao"
        " AND r.sequencial_romaneio = rs.sequencial_romaneio ORDER BY 1', '" +
        body + "', 0, 1)");
  }
};

TEST_F(PickingLabelTest, TheCartLabelIsMergedAndPrintedWholeOnTheNamedQueue) {
  // The 5000 filler characters make the label long, so matching the exact job shows it was sent
  // whole.
  const std::string filler(5000, 'x');
  template_zero("^XA^FDCarrinho <<ID_SEPARACAO>> <<Placa_Veiculo>> ordem <<ordem_embarque>>^FS" +
                filler + "^XZ");
  const std::size_t before = picking.jobs().size();
  auto r = get("DoImprimeEtiquetaCarrinho/2/Zebra_Picking");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const auto jobs = picking.wait_for_jobs(before + 1, std::chrono::seconds(20));
  ASSERT_EQ(jobs.size(), before + 1) << cups.log();
  // Field names are matched whatever their letter case in the template (<<Placa_Veiculo>>,
  // <<ordem_embarque>>), and the job gains a trailing \r\n.
  EXPECT_EQ(jobs.back(), "^XA^FDCarrinho 2 ABC-1234 ordem 2^FS" + filler + "^XZ\r\n");
}

TEST_F(PickingLabelTest, AQueueNameOfAnotherLetterCasePrintsOnTheDefaultQueue) {
  template_zero("^XA^FD<<id_separacao>>^FS^XZ");
  const std::size_t before = padrao.jobs().size();
  // The queue name differs from Zebra_Picking only in letter case, and the job lands on the
  // default queue Padrao.
  auto r = get("DoImprimeEtiquetaCarrinho/1/zebra_picking");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const auto jobs = padrao.wait_for_jobs(before + 1, std::chrono::seconds(20));
  ASSERT_EQ(jobs.size(), before + 1) << cups.log();
  EXPECT_EQ(jobs.back(), "^XA^FD1^FS^XZ\r\n");
}

TEST_F(PickingLabelTest, WithoutTemplateZeroNothingIsPrinted) {
  // This row has ID 0 but NOVO_LAYOUT 0, with its body in LAYOUT_ETIQUETA. The call still answers
  // 200 and no job appears, so this row is not taken as the cart template.
  sql("INSERT INTO zenda_ven.layout_exp (ID_LAYOUT_EXP, SQL, LAYOUT_ETIQUETA, NOVO_LAYOUT)"
      " VALUES (0, 'SELECT 1 X FROM DUAL WHERE 1 = :a', '^XA^XZ', 0)");
  const std::size_t before = picking.jobs().size();
  auto r = get("DoImprimeEtiquetaCarrinho/2/Zebra_Picking");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(picking.jobs().size(), before);
}

class PickingNoPrintServerTest : public PickingTest {
 protected:
  // The CUPS socket path points where no daemon listens.
  PickingNoPrintServerTest()
      : PickingTest("[Printing]\nCupsServer=/nonexistent/tarvos-picking-cups.sock\n") {}
};

TEST_F(PickingNoPrintServerTest, APrintThatCannotBeSentReportsThePrinterMessage) {
  sql("INSERT INTO zenda_ven.layout_exp (ID_LAYOUT_EXP, SQL, LAYOUT_ETIQUETA, NOVO_LAYOUT)"
      " VALUES (0, 'SELECT :c ID FROM DUAL', '^XA^FD<<ID>>^FS^XZ', 1)");
  auto r = get("DoImprimeEtiquetaCarrinho/2/Zebra_Picking");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  // A send failure answers 500, with the message about opening the printer port as the error.
  EXPECT_EQ(nlohmann::json::parse(r->body)["error"], "Problemas ao abrir a porta da impressora !");
}

}  // namespace
