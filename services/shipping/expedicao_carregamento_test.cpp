// The shipping dock over HTTP: the case folder of load lists, checks,
// groupings and labels, and what a case file cannot say: change sets as the
// shipping terminals encode them, operator permissions, the database after a
// reversal, a grouping or a completion, and printing.
#include <chrono>

#include "services/shipping/expedicao_test_fixture.h"
#include "tests/support/cups_daemon.h"

namespace {

using db::DataType;
using db::Value;
using expedicao_test::decoded_reason;
using frame::RowState;

constexpr const char* kSeed = "services/shipping/cases/carregamento/seed.sql";

TEST(ExpedicaoCases, ShippingCaseFolder) {
  EXPECT_GT(
      test_support::run_case_folder(services::registry(), "services/shipping/cases/carregamento"),
      0);
}

struct Linha {
  RowState state;
  std::vector<Value> current;
  std::vector<Value> original = {};
};

// A change set as a terminal sends it: the fields, the rows with their
// states and original values, the change log in row order.
frame::Table conjunto(const std::string& name,
                      const std::vector<std::pair<std::string, DataType>>& fields,
                      const std::vector<Linha>& linhas) {
  frame::Table t;
  t.name = name;
  for (const auto& [n, type] : fields) t.fields.push_back({.name = n, .type = type});
  for (const auto& l : linhas) {
    t.rows.push_back({.state = l.state, .current = l.current, .original = l.original});
    t.changes.push_back(t.rows.size() - 1);
  }
  return t;
}

class CarregamentoTest : public expedicao_test::ExpedicaoTest {
 protected:
  explicit CarregamentoTest(const std::string& extra_config = "")
      : ExpedicaoTest(kSeed, extra_config) {}

  // "" when the list was applied, else the reason phrase of the refusal.
  std::string aplica(const frame::TableList& list, httplib::Client* other = nullptr,
                     httplib::Headers* other_session = nullptr) {
    auto r = other ? other->Post("/datasnap/rest/TExpedicao/%22ApplyChanges%22", *other_session,
                                 frame::delta_list_to_json(list, 1).dump(), "application/json")
                   : post_reads(list);
    if (!r) return "no answer";
    return r->status == 200 ? "" : decoded_reason(r->reason);
  }
  std::string falha(const std::string& path) {
    auto r = get(path);
    if (!r) return "no answer";
    if (r->status == 200) return "";
    return nlohmann::json::parse(r->body)["error"].get<std::string>();
  }
  double numero(const std::string& query) {
    const auto v = rows(query).at(0).at(0);
    return v.is_null() ? -1 : v.as_double();
  }
};

const std::vector<std::pair<std::string, DataType>> kCamposMovimento = {
    {"ID_ITEM_PEDIDO_LOTE", DataType::Integer},
    {"SEQUENCIAL_ITEM_PEDIDO", DataType::Integer},
    {"ID_LOTE", DataType::Integer},
    {"NUMERO_CAIXA", DataType::Text},
    {"PESO", DataType::Decimal},
    {"QUANTIDADE", DataType::Decimal},
    {"PRODUTO", DataType::Text}};

std::vector<Value> caixa(int id, int item, int lote, double peso) {
  return {Value(id),
          Value(item),
          Value(lote),
          Value("00000000" + std::to_string(lote)),
          Value(peso),
          Value(1),
          Value("300101-PICANHA BOVINA")};
}

// Every loaded box a change set stores, moves or removes refreshes its order
// item (a moved box both items); a stock lot follows its loaded box.
TEST_F(CarregamentoTest, LoadedBoxesRefreshEveryOrderItemTheyTouch) {
  EXPECT_EQ(
      aplica({{"tMovimentoSaida", conjunto("tMovimentoSaida", kCamposMovimento,
                                           {{RowState::Inserted, caixa(1, 1000, 5001, 20.5)},
                                            {RowState::Inserted, caixa(2, 1001, 5003, 10.2)}})}}),
      "");
  EXPECT_EQ(numero("SELECT QUANTIDADE_EXPEDIDO FROM zenda_ven.item_pedido"
                   " WHERE SEQUENCIAL_ITEM_PEDIDO = 1000"),
            20.5);
  EXPECT_EQ(numero("SELECT QUANTIDADE_EXPEDIDO FROM zenda_ven.item_pedido"
                   " WHERE SEQUENCIAL_ITEM_PEDIDO = 1001"),
            1);
  EXPECT_EQ(numero("SELECT ID_ITEM_PEDIDO_LOTE FROM zenda_pcp.lote_entrada"
                   " WHERE ID_LOTE_ENTRADA = 5003"),
            2);

  // Box 1 moves to item 1002, box 2 is taken off: items 1000, 1001 and 1002.
  auto movido = caixa(1, 1002, 5001, 20.5);
  EXPECT_EQ(aplica({{"tMovimentoSaida",
                     conjunto("tMovimentoSaida", kCamposMovimento,
                              {{RowState::Modified, movido, caixa(1, 1000, 5001, 20.5)},
                               {RowState::Deleted, {}, caixa(2, 1001, 5003, 10.2)}})}}),
            "");
  for (auto [item, expedido] : {std::pair{1000, 0.0}, std::pair{1001, 0.0}, std::pair{1002, 1.0}})
    EXPECT_EQ(numero("SELECT QUANTIDADE_EXPEDIDO FROM zenda_ven.item_pedido"
                     " WHERE SEQUENCIAL_ITEM_PEDIDO = " +
                     std::to_string(item)),
              expedido)
        << item;
  EXPECT_EQ(numero("SELECT ID_ITEM_PEDIDO_LOTE FROM zenda_pcp.lote_entrada"
                   " WHERE ID_LOTE_ENTRADA = 5003"),
            -1);

  // A box already loaded under that id: the list stores nothing.
  EXPECT_NE(
      aplica({{"tMovimentoSaida", conjunto("tMovimentoSaida", kCamposMovimento,
                                           {{RowState::Inserted, caixa(3, 1000, 5002, 19.5)},
                                            {RowState::Inserted, caixa(1, 1000, 5010, 20)}})}}),
      "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.item_pedido_lote"), 1);
}

const std::vector<std::pair<std::string, DataType>> kCamposItem = {
    {"SEQUENCIAL_ITEM_PEDIDO", DataType::Integer},
    {"QUANTIDADE", DataType::Decimal},
    {"EXPEDIDO", DataType::Integer},
    {"DESCRICAO", DataType::Text}};

// Only items marked shipped are stored, each refreshed first; a shown
// column (the product's description) is never written.
TEST_F(CarregamentoTest, OnlyItemsMarkedShippedAreStored) {
  sql("INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
      "ID_LOTE, NUMERO_CAIXA, PESO) VALUES (1, 1000, 5001, '000000005001', 20.5);");
  EXPECT_EQ(aplica({{"tItemPedido",
                     conjunto("tItemPedido", kCamposItem,
                              {{RowState::Modified,
                                {Value(1000), Value(40), Value(1), Value("Outra")},
                                {Value(1000), Value(40), Value(0), Value("Picanha Bovina")}},
                               {RowState::Modified,
                                {Value(1001), Value(9), Value(0), Value("Alcatra")},
                                {Value(1001), Value(3), Value(0), Value("Alcatra")}}})}}),
            "");
  EXPECT_EQ(rows("SELECT SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE, EXPEDIDO, QUANTIDADE_EXPEDIDO "
                 "FROM zenda_ven.item_pedido WHERE SEQUENCIAL_ITEM_PEDIDO IN (1000, 1001) "
                 "ORDER BY 1"),
            (std::vector<std::vector<Value>>{{1000, 40.0, 1, 20.5}, {1001, 3.0, 0, Value()}}));
  EXPECT_EQ(rows("SELECT DESCRICAO FROM zenda_ven.produto WHERE SEQUENCIAL_PRODUTO = 101"),
            (std::vector<std::vector<Value>>{{"PICANHA BOVINA"}}));
}

const std::vector<std::pair<std::string, DataType>> kCamposRomaneio = {
    {"SEQUENCIAL_ROMANEIO", DataType::Integer},
    {"EXPEDICAO_ENCERRADA", DataType::Integer},
    {"PLACA_VEICULO", DataType::Text}};

// Closing a load list needs the connected user's permission; an unmarked
// list is dropped; a closed list ships its orders and their boxes.
TEST_F(CarregamentoTest, ClosingALoadListNeedsThePermission) {
  sql("INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
      "ID_LOTE, NUMERO_CAIXA, PESO) VALUES (1, 1000, 5001, '000000005001', 20.5);");
  const auto encerra = [](int flag) {
    return frame::TableList{{"tRomaneio", conjunto("tRomaneio", kCamposRomaneio,
                                                   {{RowState::Modified,
                                                     {Value(10), Value(flag), Value("XYZ9A99")},
                                                     {Value(10), Value(0), Value("ABC1D23")}}})}};
  };
  auto operador = server.client(test_support::kSecondUser, test_support::kSecondPassword);
  httplib::Headers sessao;
  EXPECT_EQ(aplica(encerra(1), operador.get(), &sessao),
            "Usuário sem permissão para esta operação!");
  EXPECT_EQ(aplica(encerra(0)), "");
  EXPECT_EQ(rows("SELECT EXPEDICAO_ENCERRADA, PLACA_VEICULO FROM zenda_ven.romaneio"
                 " WHERE SEQUENCIAL_ROMANEIO = 10"),
            (std::vector<std::vector<Value>>{{Value(), "ABC1D23"}}));

  EXPECT_EQ(aplica(encerra(1)), "");
  EXPECT_EQ(rows("SELECT EXPEDICAO_ENCERRADA, PLACA_VEICULO FROM zenda_ven.romaneio"
                 " WHERE SEQUENCIAL_ROMANEIO = 10"),
            (std::vector<std::vector<Value>>{{1, "XYZ9A99"}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.pedido WHERE SEQUENCIAL_ROMANEIO = 10"
                  " AND EXPEDIDO = 1"),
            3);
  EXPECT_EQ(numero("SELECT EXPEDIDO FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = 5001"), 1);
}

// An order marked shipped closes only that order; a production check is
// stored as sent.
TEST_F(CarregamentoTest, AnOrderMarkedShippedAndAProductionCheck) {
  const std::vector<std::pair<std::string, DataType>> pedido = {
      {"SEQUENCIAL_ROMANEIO", DataType::Integer},
      {"SEQUENCIAL_PEDIDO", DataType::Integer},
      {"EXPEDIDO", DataType::Integer}};
  const std::vector<std::pair<std::string, DataType>> conferencia = {
      {"ID_CONFERENCIA_PRODUCAO", DataType::Integer},
      {"ID_LOTE_ENTRADA", DataType::Integer},
      {"NUMERO_CAIXA", DataType::Text},
      {"USUARIO_LEITURA", DataType::Text}};
  EXPECT_EQ(
      aplica({{"tPedidos", conjunto("tPedidos", pedido,
                                    {{RowState::Modified,
                                      {Value(10), Value(100), Value(1)},
                                      {Value(10), Value(100), Value(0)}}})},
              {"tConferenciaProducao",
               conjunto("tConferenciaProducao", conferencia,
                        {{RowState::Inserted,
                          {Value(1), Value(5001), Value("000000005001"), Value("TARVOS")}}})}}),
      "");
  EXPECT_EQ(rows("SELECT SEQUENCIAL_PEDIDO, EXPEDIDO FROM zenda_ven.pedido"
                 " WHERE SEQUENCIAL_ROMANEIO = 10 ORDER BY 1"),
            (std::vector<std::vector<Value>>{{100, 1}, {101, 0}, {102, 0}}));
  EXPECT_EQ(numero("SELECT EXPEDICAO_ENCERRADA FROM zenda_ven.romaneio"
                   " WHERE SEQUENCIAL_ROMANEIO = 10"),
            -1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_pcp.conferencia_producao"), 1);
}

// A reversal is logged for the operator allowed to reverse; a box that
// stands for a composition logs each of its loaded boxes once (not those
// moved by hand), and the item is reopened. A failed reversal leaves the
// item and the log as they were.
TEST_F(CarregamentoTest, ReversalsLogEachBoxOnceUnderPermission) {
  sql("INSERT INTO zenda_ven.produto (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
      "ROMANEIO_COMPOSICAO) VALUES (110, '300110', 'KIT', 0);"
      "INSERT INTO zenda_ven.composicao (ID_COMPOSICAO, SEQUENCIAL_PRODUTO, "
      "SEQUENCIAL_PRODUTO_FILHO) VALUES (1, 110, 101);"
      "INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
      "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, CODIGO_ALMOXARIFADO, REGRA_SAIDA) VALUES "
      "(1, 1000, 'KIT00000000001A1', 101, 10, 20, 'EL');"
      "INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
      "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, CODIGO_ALMOXARIFADO, REGRA_SAIDA) VALUES "
      "(2, 1000, 'KIT00000000001A2', 101, 11, 20, 'MA');"
      "INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
      "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, CODIGO_ALMOXARIFADO, REGRA_SAIDA) VALUES "
      "(3, 1001, '000000005003', 102, 10.2, 20, 'EL');"
      "UPDATE zenda_ven.item_pedido SET EXPEDIDO = 1;");
  auto operador = server.client(test_support::kSecondUser, test_support::kSecondPassword);
  auto r =
      operador->Get("/datasnap/rest/TExpedicao/setItemPedidoLoteEstorno/000000005003/1001/1/1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(nlohmann::json::parse(r->body)["error"], "Usuário sem permissão para esta operação!");

  EXPECT_EQ(falha("setItemPedidoLoteEstorno/000000005003/1001/1/1"), "");
  EXPECT_EQ(falha("setEstornoExpedicao/KIT00000000001A0/1000/300110/2/1"), "");
  EXPECT_EQ(rows("SELECT ID_ITEM_PEDIDO_LOTE_ESTORNO, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, PESO,"
                 " QUANTIDADE, ID_MOTIVO_ESTORNO_EXPEDICAO FROM zenda_ven.item_pedido_lote_estorno"
                 " ORDER BY 1"),
            (std::vector<std::vector<Value>>{{1, 1000, "KIT00000000001A1", 10.0, 1.0, 2},
                                             {3, 1001, "000000005003", 10.2, 1.0, 1}}));
  EXPECT_EQ(rows("SELECT EXPEDIDO, QUANTIDADE_PESO FROM zenda_ven.item_pedido"
                 " WHERE SEQUENCIAL_ITEM_PEDIDO = 1000"),
            (std::vector<std::vector<Value>>{{0, 21.0}}));

  // Reversed again: the box is already logged, nothing changes.
  sql("UPDATE zenda_ven.item_pedido SET EXPEDIDO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO = 1000;");
  EXPECT_NE(falha("setEstornoExpedicao/KIT00000000001A0/1000/300110/2/1"), "");
  EXPECT_EQ(
      numero("SELECT EXPEDIDO FROM zenda_ven.item_pedido WHERE SEQUENCIAL_ITEM_PEDIDO = 1000"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.item_pedido_lote_estorno"), 2);
  EXPECT_EQ(falha("setEstornoExpedicao/KIT00000000001A0/mil/300110/2/1"),
            "'mil' is not a valid floating point value");
}

// Export eligibility with the item's destination: an unset limit is 0, so a
// required pH fails every reading; an unknown destination has no origins.
TEST_F(CarregamentoTest, ExportCheckWithTheItemsDestination) {
  sql("UPDATE zenda_pec.destino_abate SET PH = 1, LIMITE_PH_MATURADO = NULL"
      " WHERE ID_DESTINO_ABATE = 40;");
  EXPECT_EQ(falha("validarExigenciaExportacaoQuartos/1/5100/40"),
            "Esta carcaça não está classificada por PH!\rPH Carcaça = 5,6\rPH Mercado Destino = "
            "5,4 e 0");
  EXPECT_EQ(falha("validarExigenciaExportacaoQuartos/1/5100/99"),
            "Não está parametrizado as procedências do Mercado Destino Informado no Item deste "
            "Pedido.\rAcesse o cadastro de \"Destino Abate\" e informe as procedências "
            "permitidas!!!");
  EXPECT_EQ(falha("validarExigenciaExportacaoQuartos/1/5002/40").substr(0, 44),
            "A etiqueta lida não foi gerada pela pesagem");
}

}  // namespace
