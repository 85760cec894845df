// TProducao's delta lists over HTTP: what each accepted entry writes, the
// refusals, one transaction for the whole list, tracked-input registration,
// and two stations weighing one product at once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

using db::DataType;
using db::Value;

// Builds a delta table in which every given row is new: each row gets the Inserted state and its
// position is put in t.changes, the list of rows to post. Field names and types follow the order
// of the pairs, and each row's values are expected in that same order.
frame::Table changes(const std::string& name,
                     const std::vector<std::pair<std::string, DataType>>& fields,
                     const std::vector<std::vector<Value>>& inserted) {
  frame::Table t;
  t.name = name;
  for (const auto& [f, type] : fields) t.fields.push_back(frame::Field{.name = f, .type = type});
  for (const auto& values : inserted) {
    frame::Row r;
    r.state = frame::RowState::Inserted;
    r.current = values;
    t.rows.push_back(r);
    // The index of the row just pushed is rows.size() - 1. For three rows this records 0, 1 and 2,
    // so every inserted row is posted.
    t.changes.push_back(t.rows.size() - 1);
  }
  return t;
}

class ProducaoPosting : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the server and client already exist. The seed is
  // loaded into the fresh database before any test request is made.
  ProducaoPosting() {
    test_support::run_sql(*database.connect(),
                          test_support::read_seed_file("services/production/cases/seed.sql"));
  }

  // Posts the whole list as one JSON body to ApplyChanges. The quotes around the method name are
  // percent-encoded (%22) in the path.
  httplib::Result apply(const frame::TableList& list) {
    return client->Post("/datasnap/rest/TProducao/%22ApplyChanges%22",
                        frame::delta_list_to_json(list, 1).dump(), "application/json");
  }
  // Checks the shape of every refusal: status 500, a non-empty reason phrase and a JSON content
  // type with UTF-8. It returns the body's "error" text, or an empty string when there was no
  // response or the field is absent.
  std::string error_of(const httplib::Result& r) {
    EXPECT_TRUE(r);
    if (!r) return "";
    EXPECT_EQ(r->status, 500) << r->body;
    // The message travels as the reason phrase too (the listener escapes
    // what the status line cannot carry).
    EXPECT_FALSE(r->reason.empty());
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json;charset=UTF-8");
    return nlohmann::json::parse(r->body).value("error", std::string());
  }
  // Returns the first column of the first row as text. No rows and a NULL value both give "", so a
  // test cannot tell those two cases apart.
  std::string scalar(const std::string& sql) {
    const auto rs = database.connect()->query(sql);
    return rs.rows.empty() || rs.rows[0][0].is_null() ? "" : rs.rows[0][0].as_text();
  }

  // One new entry lot with a fixed weight of 12.5 and IMPRIME 1. Tests pass their own id and box
  // number so that lots never collide with each other.
  static frame::Table lote(std::int64_t id, const char* caixa) {
    return changes("tLoteEntrada",
                   {{"ID_LOTE_ENTRADA", DataType::Integer},
                    {"NUMERO_CAIXA", DataType::Text},
                    {"PESO", DataType::Decimal},
                    {"IMPRIME", DataType::Integer}},
                   {{Value(id), Value(caixa), Value(12.5), Value(1)}});
  }
  // ID_LOTE_ANTERIOR is always 500, the value the first test reads back from zenda_pcp.quarteio.
  static frame::Table quarteio(std::int64_t id, std::int64_t lote_entrada) {
    return changes("tQuarteio",
                   {{"ID_QUARTEIO", DataType::Integer},
                    {"ID_LOTE_ENTRADA", DataType::Integer},
                    {"ID_LOTE_ANTERIOR", DataType::Integer}},
                   {{Value(id), Value(lote_entrada), Value(500)}});
  }
  // Each row gives the item, reception, lot code, quantity and user, in that order.
  static frame::Table registro(const std::vector<std::vector<Value>>& rows) {
    return changes("tInsumoRastreadoRegistrado",
                   {{"ID_ITEM_TABELA_PCP_INSUMOS", DataType::Integer},
                    {"ID_RECEPCAO_PRODUTO", DataType::Integer},
                    {"CODIGO_PRODUTO_LOTE", DataType::Text},
                    {"QUANTIDADE", DataType::Decimal},
                    {"USUARIO_ENTRADA", DataType::Text}},
                   rows);
  }
  // Lists the consumption rows as lot:quantity:user, space-separated and ordered by their own id.
  // Twelve units split over two labels read "701:10:ana 702:2:ana".
  std::string consumo() {
    return scalar(
        "SELECT LISTAGG(ID_LOTE_ENTRADA || ':' || QUANTIDADE || ':' || USUARIO_ENTRADA, ' ')"
        " WITHIN GROUP (ORDER BY ID_ENTRADA_INSUMOS_RASTREADOS)"
        " FROM zenda_pcp.entrada_insumos_rastreados");
  }

  // Declared before server because the server's configuration text uses database.path(). Members
  // are initialised in declaration order.
  test_support::TestDatabase database;
  test_support::TestServer server{services::registry(),
                                  "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                      "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                      database.path() + "\n"};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
};

TEST_F(ProducaoPosting, EntriesAreWrittenThroughTheirStatements) {
  // One list carries four tables, and each lands in its own table and schema. For example,
  // tMovimentoEntrada rows are read back from zenda_pec.pesagem_desossa, and only their PESO is
  // checked.
  const auto r = apply({{"tLoteEntrada", lote(9001, "000009001")},
                        {"tQuarteio", quarteio(9001, 9001)},
                        {"tMovimentoEntrada",
                         changes("tMovimentoEntrada",
                                 {{"ID_PESAGEM_DESOSSA", DataType::Integer},
                                  {"ID_ORDEM_PRODUCAO", DataType::Integer},
                                  {"PESO", DataType::Decimal},
                                  {"NOME_PRODUTO", DataType::Text}},
                                 {{Value(7), Value(4000), Value(98.5), Value("nunca gravado")}})},
                        {"tInsereSegundaViaEtiqueta",
                         changes("tInsereSegundaViaEtiqueta",
                                 {{"ID_LOTE_ENTRADA", DataType::Integer},
                                  {"DATA_EMISSAO", DataType::DateTime},
                                  {"USUARIO_EMISSAO", DataType::Text},
                                  {"ESTACAO", DataType::Text}},
                                 {{Value(500), Value(db::DateTime::from_parts(2027, 3, 1, 10)),
                                   Value("ana"), Value("EST01")}})}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(scalar("SELECT NUMERO_CAIXA FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = 9001"),
            "000009001");
  EXPECT_EQ(scalar("SELECT ID_LOTE_ANTERIOR FROM zenda_pcp.quarteio WHERE ID_QUARTEIO = 9001"),
            "500");
  EXPECT_EQ(scalar("SELECT PESO FROM zenda_pec.pesagem_desossa WHERE ID_PESAGEM_DESOSSA = 7"),
            "98.5");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM zenda_pcp.segunda_via WHERE ESTACAO = 'EST01'"), "1");

  // Sample collection on a pre-label: the stored columns change, the lot's
  // computed figures are never written.
  test_support::run_sql(
      *database.connect(),
      "INSERT INTO zenda_pcp.pre_etiqueta (ID_PRE_ETIQUETA, PESO_LIQUIDO, AMOSTRA) "
      "VALUES (77, 4, 'S')");
  // Built by hand rather than with changes() because the row must be Modified and carry its
  // original values.
  frame::Table coleta;
  coleta.name = "tPreEtiqueta";
  for (const auto& [f, type] :
       std::vector<std::pair<const char*, DataType>>{{"ID_PRE_ETIQUETA", DataType::Integer},
                                                     {"USUARIO_COLETA_AMOSTRA", DataType::Text},
                                                     {"TOTAL_PESO_LIQUIDO", DataType::Decimal}})
    coleta.fields.push_back(frame::Field{.name = f, .type = type});
  frame::Row row;
  row.state = frame::RowState::Modified;
  // The computed total goes from 4.0 to 999.0 and the collecting user from null to "bia". Only the
  // stored column may reach the table.
  row.original = {Value(77), Value(), Value(4.0)};
  row.current = {Value(77), Value("bia"), Value(999.0)};
  coleta.rows.push_back(row);
  // The only row, at index 0, is marked for posting.
  coleta.changes = {0};
  const auto c = apply({{"tPreEtiqueta", coleta}});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->status, 200) << c->body;
  // "bia/4" shows the user was written while PESO_LIQUIDO stayed 4. The edited total of 999 was
  // not written anywhere.
  EXPECT_EQ(scalar("SELECT USUARIO_COLETA_AMOSTRA || '/' || PESO_LIQUIDO FROM "
                   "zenda_pcp.pre_etiqueta WHERE ID_PRE_ETIQUETA = 77"),
            "bia/4");
}

TEST_F(ProducaoPosting, AFailingListKeepsNothing) {
  // The quartering record's id is taken: the lot posted before it goes too.
  const std::string falha = error_of(
      apply({{"tLoteEntrada", lote(9002, "000009002")}, {"tQuarteio", quarteio(1, 9002)}}));
  // The database's own error class reaches the client in the message text.
  EXPECT_NE(falha.find("EOCINativeException"), std::string::npos) << falha;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = 9002"),
            "0");

  // Names are exact and every one must be known.
  EXPECT_EQ(error_of(apply(
                {{"tLoteEntrada", lote(9003, "000009003")}, {"tMovimento", quarteio(9003, 9003)}})),
            "ApplyChanges: ID de Tabela não encontrado");
  // A lower-case table name is refused just like an unknown one: names are matched
  // case-sensitively.
  EXPECT_EQ(error_of(apply({{"tloteentrada", lote(9003, "000009003")}})),
            "ApplyChanges: ID de Tabela não encontrado");
  // Pallets are not stored by this server yet: the list stores nothing.
  EXPECT_EQ(error_of(apply({{"tLoteEntrada", lote(9003, "000009003")},
                            {"tPallet", changes("tPallet", {{"ID_PALLET", DataType::Integer}},
                                                {{Value(1)}})}})),
            "ApplyChanges: tPallet ainda não disponível neste servidor");
  // Lot 9003 came first in each of the three refused lists, and none of them left it behind.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = 9003"),
            "0");
}

TEST_F(ProducaoPosting, SecondCopiesOfOneBoxWithinASecondAreAllKept) {
  // One operator at one station prints box 500 again three times at once
  // (the calls fall within one second): each call answers its own copy and
  // every copy is stored.
  for (int i = 0; i < 3; ++i) {
    // The three GETs are identical and fall within one second. Each call must still store a new
    // row.
    auto r = client->Get("/datasnap/rest/TProducao/SetSegundaViaEtiqueta/500/ana/EST01");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    // The answer's first result is decoded as a table list with the default codec limits.
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, "tInsereSegundaViaEtiqueta");
    ASSERT_NE(t, nullptr);
    // Each answer holds only the copy that call stored, not the copies stored by earlier calls.
    EXPECT_EQ(t->rows.size(), 1u);
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM zenda_pcp.segunda_via WHERE ID_LOTE_ENTRADA = 500"
                   " AND USUARIO_EMISSAO = 'ana' AND ESTACAO = 'EST01'"),
            "3");
}

// The seed's labels for lot 4567 hold 10, 10 and 5, under ids 701, 702 and 703.
TEST_F(ProducaoPosting, TrackedInputRegistration) {
  // 12 over labels of 10, 10 and 5: the first whole, 2 of the second.
  auto r =
      apply({{"tInsumoRastreadoRegistrado",
              registro({{Value(900), Value(123), Value("4567"), Value(12.0), Value("ana")}})}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  // Twelve units take all 10 from 701 and 2 from 702.
  EXPECT_EQ(consumo(), "701:10:ana 702:2:ana");

  // Only 5 remain free (703): 26 names the lot's quantity then, 25 on a fresh
  // lot; nothing of the list stays.
  EXPECT_EQ(
      error_of(apply(
          {{"tLoteEntrada", lote(9004, "000009004")},
           {"tInsumoRastreadoRegistrado",
            registro({{Value(900), Value(123), Value("4567"), Value(26.0), Value("ana")}})}})),
      "Operação não permitida. A Quantidade (Un) não poderá ser maior que a Quantidade Un "
      "do Lote (5)!");
  // The lot posted before the refused registration was rolled back with it.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = 9004"),
            "0");
  // Removing the consumption rows frees all three labels again: 10 + 10 + 5 = 25.
  test_support::run_sql(*database.connect(), "DELETE FROM zenda_pcp.entrada_insumos_rastreados");
  EXPECT_EQ(
      error_of(apply(
          {{"tInsumoRastreadoRegistrado",
            registro({{Value(900), Value(123), Value("4567"), Value(26.0), Value("ana")}})}})),
      "Operação não permitida. A Quantidade (Un) não poderá ser maior que a Quantidade Un "
      "do Lote (25)!");

  // Item 0 registers nothing; every inserted row registers, in order.
  r = apply({{"tInsumoRastreadoRegistrado",
              registro({{Value(0), Value(123), Value("4567"), Value(5.0), Value("ana")},
                        {Value(900), Value(123), Value("4567"), Value(5.0), Value("bia")},
                        {Value(900), Value(123), Value("4567"), Value(6.0), Value("caio")}})}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(consumo(), "701:5:bia 702:6:caio");

  // Everything consumed: the lot is not found any more.
  r = apply({{"tInsumoRastreadoRegistrado",
              registro({{Value(900), Value(123), Value("4567"), Value(5.0), Value("ana")}})}});
  // These 5 units use up 703, the last free label.
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(error_of(apply(
                {{"tInsumoRastreadoRegistrado",
                  registro({{Value(900), Value(123), Value("4567"), Value(1.0), Value("ana")}})}})),
            "Atenção. Lote não localizado ou já consumido!");

  // A changed or deleted registration row never registers consumption.
  frame::Table alterado =
      registro({{Value(900), Value(123), Value("4567"), Value(1.0), Value("ana")}});
  // A Modified row whose original equals current is refused outright, even though no value
  // changed.
  alterado.rows[0].state = frame::RowState::Modified;
  alterado.rows[0].original = alterado.rows[0].current;
  EXPECT_EQ(error_of(apply({{"tInsumoRastreadoRegistrado", alterado}})),
            "Operação não permitida. Registro de insumo rastreado só aceita novas entradas; para "
            "desfazer use o estorno!");
}

// Adds items 698 and 699 to reception 123. Item 698 has no PESO and item 699 has a PESO of 0.
TEST_F(ProducaoPosting, TrackedInputRegistrationSkipsLabelsWithoutQuantity) {
  // Two receiving items of the lot with no weight and with 0 come first in
  // label order: neither gives anything, neither gets a consumption row.
  test_support::run_sql(
      *database.connect(),
      "INSERT INTO zenda_ven.item_recepcao_produto (ID_ITEM_RECEPCAO_PRODUTO, "
      "ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO) VALUES (698, 123, 21);\n"
      "INSERT INTO zenda_ven.item_recepcao_produto (ID_ITEM_RECEPCAO_PRODUTO, "
      "ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) VALUES (699, 123, 21, "
      "'RP699', 0);");
  auto r =
      apply({{"tInsumoRastreadoRegistrado",
              registro({{Value(900), Value(123), Value("4567"), Value(12.0), Value("ana")}})}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  // The result matches the plain case above: the two empty labels are passed over and given no
  // row.
  EXPECT_EQ(consumo(), "701:10:ana 702:2:ana");
}

// Two stations weigh the same product for the same order at once: every
// weighing lands, the lot's weight is the sum, label and lot numbers repeat
// nowhere.
TEST_F(ProducaoPosting, TwoStationsWeighingOneProduct) {
  // With two stations the database must end with 30 pre-labels.
  constexpr int kPorEstacao = 15;
  std::vector<std::thread> estacoes;
  std::atomic<int> falhas{0};
  for (int e = 0; e < 2; ++e)
    estacoes.emplace_back([&] {
      auto c = server.client(test_support::kTestUser, test_support::kTestPassword);
      httplib::Headers session;
      for (int i = 0; i < kPorEstacao; ++i) {
        auto r = c->Get(
            "/datasnap/rest/TProducao/SetPreEtiquetaLote/1/1/100/11/1/2/0/"
            "01%2F03%2F2027/estacao",
            session);
        // A failed call is counted and the loop goes on. The main thread checks the count after
        // both threads have joined.
        if (!r || r->status != 200) {
          ++falhas;
          continue;
        }
        if (session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
      }
    });
  for (auto& t : estacoes) t.join();
  EXPECT_EQ(falhas.load(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM zenda_pcp.pre_etiqueta"), std::to_string(2 * kPorEstacao));
  // The sum 4 × 15 = 60 over 30 weighings means each weighing added 2 to its lot's PESO_PRODUZIDO,
  // with none lost to the concurrent updates.
  EXPECT_EQ(scalar("SELECT SUM(PESO_PRODUZIDO) FROM zenda_pcp.lote_separacao"),
            std::to_string(4 * kPorEstacao));
  // No pair of lot and label sequence appears on more than one pre-label.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT ID_LOTE_SEPARACAO, SEQUENCIA_ETIQUETA"
                   " FROM zenda_pcp.pre_etiqueta GROUP BY ID_LOTE_SEPARACAO, SEQUENCIA_ETIQUETA"
                   " HAVING COUNT(*) > 1)"),
            "0");
  // COUNT(*) minus COUNT(DISTINCT) is 0 only if every lot has a non-null SEQUENCIA_LOTE and no two
  // lots share one. Two lots with sequence 3 would give 1.
  EXPECT_EQ(scalar("SELECT COUNT(*) - COUNT(DISTINCT SEQUENCIA_LOTE) FROM "
                   "zenda_pcp.lote_separacao"),
            "0");
}

}  // namespace
