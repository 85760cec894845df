// Receiving reads over HTTP: change sets built as the dock terminal builds
// them, posted to TExpedicao.ApplyChanges, and the database read back.
#include "services/shipping/expedicao_test_fixture.h"

namespace {

using expedicao_test::ExpedicaoTest;
using expedicao_test::label;
using Read = std::map<std::string, db::Value>;
using db::Value;

// Builds a date value that is `days` away from today: it takes today's date without time and adds
// the offset to its Julian day number. For example, -10 gives the day ten days ago, which places
// DATA_PRODUCAO at T-10 for the life-control cases.
Value date_days(int days) {
  return Value(db::DateTime{db::DateTime::now().date_only().julian_day + days});
}

// One refused read: `id` labels the case in failure output, `seed` is SQL run before the post,
// `read` is the change-set row, and `message` is the exact operator answer expected back.
struct Refusal {
  const char* id;
  // An empty `seed` means nothing is seeded. R9 and R18 put two statements in one seed, separated
  // by ';'.
  const char* seed;
  Read read;
  const char* message;
};

// Every refusal leaves nothing behind: no item, no stock lot, no pallet.
TEST_F(ExpedicaoTest, RefusedReadsAnswerTheOperatorMessageAndStoreNothing) {
  // All cases share one fixture database. Each case is posted and checked, and then row 900 and
  // order 1's pallet model are reset. Pallets and lots inserted by a seed stay in place for the
  // cases that follow.
  const std::vector<Refusal> cases = {
      {"R1",
       "INSERT INTO zenda_ven.item_recepcao_produto (ID_ITEM_RECEPCAO_PRODUTO, "
       "ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, NUMERO_NOTA_ENTRADA) VALUES (900, 2, 'X', 4000)",
       {{"CODBAR", Value(label("0000000003"))}},
       "Atenção! Itens foram recepcionados com o número de documento 4000 ! Somente será "
       "permitido recepcionar com este número de documento!"},
      {"R2",
       "",
       {{"ID_RECEPCAO_PRODUTO", Value(3)}, {"CODBAR", Value(label("0000000003"))}},
       "Atenção! Esta Recepção não esta liberada!"},
      {"R3",
       "",
       {{"ID_RECEPCAO_PRODUTO", Value(4)}, {"CODBAR", Value(label("0000000003"))}},
       "Atenção! Esta Recepção já foi encerrada!"},
      {"R4", "", {{"CODBAR", Value("P424242")}}, "Pallet não encontrado"},
      {"R5",
       "INSERT INTO zenda_pcp.pallet (ID_PALLET, SITUACAO) VALUES (8000, 'I')",
       {{"CODBAR", Value("P8000")}},
       "Itens do Pallet não encontrado nos dados de consistencia"},
      {"R6",
       "",
       {{"ID_RECEPCAO_PRODUTO", Value(1)}, {"CODBAR", Value(label("0000000005"))}},
       "Etiqueta não esta programada ou não possui registros de transferência"},
      {"R11",
       "",
       {{"CODBAR", Value(label("0000000004"))}},
       "Produto já atingiu 1/3 de vida! Usuário sem pemissão para realizar a entrada desse "
       "Produto!"},
      // Only the connected user's permission counts, not the user the row names.
      {"R11-row-user",
       "",
       {{"CODBAR", Value(label("0000000004"))}, {"USUARIO", Value("DEMO")}},
       "Produto já atingiu 1/3 de vida! Usuário sem pemissão para realizar a entrada desse "
       "Produto!"},
      {"R13-39-with-A",
       "",
       {{"CODBAR", Value(label("0000000003").substr(2) + "A")}},
       "Código de Barras com 39 posições não parametrizado"},
      {"R13",
       "",
       {{"CODBAR", Value(std::string(39, '1'))}},
       "Código de Barras com 39 posições não parametrizado"},
      {"R14",
       "",
       {{"CODBAR", Value(std::string(38, '1'))}},
       "Campo \"NUMERO CAIXA\" não parametrizado no codbar"},
      {"R15",
       "",
       {{"CODBAR", Value(label("0000000008"))}},
       "Operação não permitida. Produto informado está parametrizado como \"Movimentação "
       "Manual\""},
      {"R17",
       "",
       {{"CODBAR", Value(label("0000000007"))}},
       "Esta etiqueta está CANCELADA. Não será possível recepcioná-la"},
      // A box made here (lot 10) whose number also came in on transfer order 1:
      // an order that looks at local stock first sees it received.
      {"R18",
       "INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
       "CANCELADO, EXPEDIDO, DATA_PRODUCAO, PESO, QUANTIDADE) VALUES (10, '000000001001', 101, 0, "
       "0, TRUNC(SYSDATE), 10, 1);"
       "INSERT INTO zenda_ven.item_recepcao_produto (ID_ITEM_RECEPCAO_PRODUTO, "
       "ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA) VALUES (900, 1, 101, "
       "'000000001001')",
       {{"ID_RECEPCAO_PRODUTO", Value(7)},
        {"NUMERO_NOTA_ENTRADA", Value(5007)},
        {"CODBAR", Value(label("0000000010"))}},
       "Esta etiqueta já foi recebida. Não será possível recepcioná-la"},
      {"R19",
       "",
       {{"CODBAR", Value(label("0000000003"))}, {"SEQUENCIAL_PRODUTO_INFORMADO", Value(102)}},
       "Atenção! Produto informado para a leitura não corresponde ao da etiqueta lida."},
      {"R20",
       "INSERT INTO zenda_ven.consistencia_item_recepcao (ID_CONSISTENCIA_ITEM_RECEPCAO, "
       "CODIGO_EMPRESA_DESTINO, NUMERO_DOCUMENTO, SERIE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, "
       "QUANTIDADE, DATA_PRODUCAO) VALUES (9, 1, 5001, '1', '000000000901', 102, 5, 1, "
       "TRUNC(SYSDATE))",
       {{"CODBAR", Value(label("0000000009"))},
        {"POSSUI_COMPOSICAO", Value(1)},
        {"SEQUENCIAL_PRODUTO_ORIGEM", Value(104)}},
       "Este produto da etiqueta lida, não esta cadastrado na composição"},
      {"R22",
       "",
       {{"CODBAR", Value(label("0000000006"))}},
       "Atenção! A caixa lida não possui Consistência Recepção!"},
      {"R23",
       "",
       {{"ID_RECEPCAO_PRODUTO", Value(5)},
        {"NUMERO_NOTA_ENTRADA", Value(5005)},
        {"CODBAR", Value(label("0000000003"))}},
       "Atenção! A caixa lida não foi expedida para a Nota Fiscal Saída informada na Ordem de "
       "Recebimento!"},
      {"R24",
       "UPDATE zenda_ven.recepcao_produto SET ID_MODELO_PALLET = 0 WHERE ID_RECEPCAO_PRODUTO = 1",
       {{"ID_RECEPCAO_PRODUTO", Value(1)}, {"CODBAR", Value(label("0000000003"))}},
       "Pallet não localizado! Configure o Item Programado para Paletizar -> Gerar Pallet "
       "conforme modelo!"},
      {"R25",
       "UPDATE zenda_ven.recepcao_produto SET ID_MODELO_PALLET = 99 WHERE ID_RECEPCAO_PRODUTO = 1",
       {{"ID_RECEPCAO_PRODUTO", Value(1)}, {"CODBAR", Value(label("0000000003"))}},
       "Informe o modelo do Pallet"},
      // The manual path.
      {"R6-manual",
       "",
       {{"ID_RECEPCAO_PRODUTO", Value(1)},
        {"FORMA_ENTRADA", Value("M")},
        {"SEQUENCIAL_PRODUTO", Value(105)}},
       "Etiqueta não esta programada ou não possui registros de transferência"},
      // An order that counts entry forms refuses an entry form it does not list.
      {"R6-entry-form",
       "",
       {{"ID_RECEPCAO_PRODUTO", Value(6)},
        {"FORMA_ENTRADA", Value("M")},
        {"SEQUENCIAL_PRODUTO", Value(101)}},
       "Etiqueta não esta programada ou não possui registros de transferência"},
      {"R7",
       "",
       {{"FORMA_ENTRADA", Value("M")},
        {"SEQUENCIAL_PRODUTO", Value(101)},
        {"ID_PALLET", Value(4242)}},
       "Pallet não encontrado! "},
      {"R8",
       "INSERT INTO zenda_pcp.pallet (ID_PALLET, SEQUENCIAL_PRODUTO, SITUACAO) VALUES (8001, 102, "
       "'I')",
       {{"FORMA_ENTRADA", Value("M")},
        {"SEQUENCIAL_PRODUTO", Value(101)},
        {"ID_PALLET", Value(8001)}},
       "Produto do Pallet diferente do produto informado! "},
      {"R9",
       "INSERT INTO zenda_pcp.pallet (ID_PALLET, SEQUENCIAL_PRODUTO, SITUACAO, QUANTIDADE_MAXIMA) "
       "VALUES (8002, 101, 'I', 2);"
       "INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, ID_PALLET, CANCELADO, "
       "EXPEDIDO) VALUES (80, 'C80', 8002, 1, 0)",
       {{"FORMA_ENTRADA", Value("M")},
        {"SEQUENCIAL_PRODUTO", Value(101)},
        {"ID_PALLET", Value(8002)},
        {"QTDE_VOLUME", Value(2)}},
       "Pallet atingiu a quantidade máxima! "},
      {"R10",
       "",
       {{"FORMA_ENTRADA", Value("M")},
        {"SEQUENCIAL_PRODUTO", Value(101)},
        {"NUMERO_CAIXA", Value("MANUAL-9")}},
       "Caixa já inserida no Sistema!"},
      {"R11-manual-T-11",
       "",
       {{"FORMA_ENTRADA", Value("M")},
        {"SEQUENCIAL_PRODUTO", Value(101)},
        {"NUMERO_CAIXA", Value("M-1")},
        {"DIAS_VALIDADE", Value(30)},
        {"DATA_PRODUCAO", date_days(-11)},
        {"QUANTIDADE", Value(1)}},
       "Produto já atingiu 1/3 de vida! Usuário sem pemissão para realizar a entrada desse "
       "Produto!"},
      {"R12",
       "",
       {{"FORMA_ENTRADA", Value("M")},
        {"SEQUENCIAL_PRODUTO", Value(101)},
        {"NUMERO_CAIXA", Value("M-2")},
        {"QUANTIDADE", Value(0)}},
       "É Necessário informar a quantidade!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The seed runs on its own connection and is committed before the post, so the service's
    // separate connection sees the seeded rows when it handles the read.
    auto conn = database.connect();
    conn->start_transaction();
    // `*c.seed` is false only for the empty string, so cases without a seed skip run_sql.
    if (*c.seed) test_support::run_sql(*conn, c.seed);
    conn->commit();
    // The count is taken after the seed. Lots the seed adds itself, such as R9's lot 80 or R18's
    // lot 10, are not mistaken for lots left behind by the refused read.
    const auto before = count("SELECT COUNT(*) FROM zenda_pcp.lote_entrada");
    // post_one answers the operator message, or "" when the read is accepted, as the accepting
    // tests below show.
    EXPECT_EQ(post_one(c.read), c.message);
    // Row 900 is excluded because R1 and R18 seed it themselves. Any other item row means the
    // refused read stored something.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.item_recepcao_produto WHERE "
                    "ID_ITEM_RECEPCAO_PRODUTO <> 900"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_pcp.lote_entrada"), before);
    // ORIGEM 'R' marks pallets the receiving creates, as pallet 9001 shows below. Seeded pallets
    // have no ORIGEM and are not counted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_pcp.pallet WHERE ORIGEM = 'R'"), 0);
    // Each case starts from the dock as seeded.
    sql("DELETE FROM zenda_ven.item_recepcao_produto WHERE ID_ITEM_RECEPCAO_PRODUTO = 900;"
        "UPDATE zenda_ven.recepcao_produto SET ID_MODELO_PALLET = 1 WHERE ID_RECEPCAO_PRODUTO = 1");
  }
}

// A 41-character label ending in "A" is accepted. The stored item then takes the announced box's
// data, and a second read of the same box, under a new item id and the plain label, is refused and
// names order 2.
TEST_F(ExpedicaoTest, ALabelIsReceivedAsTheAnnouncedBoxAndTwiceIsRefused) {
  // 41 characters ending in "A": the "A" is dropped.
  EXPECT_EQ(post_one({{"CODBAR", Value(label("0000000003") + "A")},
                      {"ID_ITEM_RECEPCAO_PRODUTO", Value(501)}}),
            "");
  // Order 2 is the order used when the read gives no ID_RECEPCAO_PRODUTO. The box number
  // 000000000301 is cut from the label, and ID_PALLET stays null.
  EXPECT_EQ(rows("SELECT ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, SIF, "
                 "ID_RECEPCAO_ITEM_PROGRAMADO, ID_PALLET, NOME_TERMINAL FROM "
                 "zenda_ven.item_recepcao_produto WHERE ID_ITEM_RECEPCAO_PRODUTO = 501"),
            (std::vector<std::vector<Value>>{
                {2, "000000000301", 101, 19.75, "1234", 21, Value(), "DOCA01"}}));
  // Exactly one stock lot is tied to item 501, so the accepted read also books the box into stock.
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE ID_ITEM_RECEPCAO_PRODUTO = 501"), 1);
  // The same box again, even with a longer label around it.
  EXPECT_EQ(
      post_one({{"CODBAR", Value(label("0000000003"))}, {"ID_ITEM_RECEPCAO_PRODUTO", Value(502)}}),
      "Esta etiqueta ( 000000000301) já foi lida na Ordem de Recebimento 2.");
}

// A return after a cancelled invoice takes the boxes shipped on that invoice,
// each once; the checks compare the box number cut out of the label.
TEST_F(ExpedicaoTest, AReturnAfterACancelledInvoiceTakesAShippedBoxOnce) {
  // Seeds order 60, its item 61 for product 101, a lot line carrying box 000000000301, and output
  // invoice 1 on order 60. This is the sale the return is checked against.
  sql("INSERT INTO zenda_ven.pedido (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SITUACAO)"
      " VALUES (60, 60, 1, 'C');"
      "INSERT INTO zenda_ven.item_pedido (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO,"
      " SEQUENCIAL_PRODUTO) VALUES (61, 60, 101);"
      "INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO,"
      " NUMERO_CAIXA) VALUES (62, 61, '000000000301');"
      "INSERT INTO zenda_mat.nota_saida (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (1, 60)");
  // This is the same read R23 refuses when the seed is absent. Only the seeded invoice lets order
  // 5 accept the box.
  const Read read = {{"ID_RECEPCAO_PRODUTO", Value(5)},
                     {"NUMERO_NOTA_ENTRADA", Value(5005)},
                     {"CODBAR", Value(label("0000000003"))}};
  // `first` and `again` differ only in item id. The second refusal therefore comes from the box
  // already taken, not from a repeated key.
  Read first = read, again = read;
  first["ID_ITEM_RECEPCAO_PRODUTO"] = Value(801);
  again["ID_ITEM_RECEPCAO_PRODUTO"] = Value(802);
  EXPECT_EQ(post_one(first), "");
  // The return path answers its own duplicate message, not the "etiqueta já foi lida" text of the
  // plain label path.
  EXPECT_EQ(post_one(again), "Atenção! Esta caixa já foi recepcionada nesta Ordem de Recebimento!");
  // Only item 801 exists afterwards, holding the box number as cut from the label.
  EXPECT_EQ(rows("SELECT ID_ITEM_RECEPCAO_PRODUTO, NUMERO_CAIXA FROM "
                 "zenda_ven.item_recepcao_produto"),
            (std::vector<std::vector<Value>>{{801, "000000000301"}}));
}

// A pallet the sending plant announced is taken over under its own number on
// a transfer; each box comes from the sequence and fills it.
TEST_F(ExpedicaoTest, ATransferPalletLabelReceivesEveryAnnouncedBoxOnThatPallet) {
  // This is a pallet label "P9001" on transfer order 1 with type "E". The row's item id 777 is
  // given, and the assertion below shows it is not used.
  EXPECT_EQ(post_one({{"ID_RECEPCAO_PRODUTO", Value(1)},
                      {"TIPO_RECEPCAO", Value("E")},
                      {"CODBAR", Value("P9001")},
                      {"ID_ITEM_RECEPCAO_PRODUTO", Value(777)}}),
            "");
  // Both announced boxes are stored, each on pallet 9001 under programmed item 11.
  EXPECT_EQ(
      rows("SELECT NUMERO_CAIXA, ID_PALLET, ID_RECEPCAO_ITEM_PROGRAMADO FROM "
           "zenda_ven.item_recepcao_produto ORDER BY NUMERO_CAIXA"),
      (std::vector<std::vector<Value>>{{"000000000101", 9001, 11}, {"000000000201", 9001, 11}}));
  // No item takes id 777. Each pallet box gets its id from the sequence rather than from the read.
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.item_recepcao_produto WHERE "
                  "ID_ITEM_RECEPCAO_PRODUTO = 777"),
            0);
  // The pallet is created under the announced number 9001 with ORIGEM 'R', situation 'C' and
  // product 101. Its standard quantity of 2 matches the two boxes received.
  EXPECT_EQ(rows("SELECT ORIGEM, SITUACAO, SEQUENCIAL_PRODUTO, QUANTIDADE_PADRAO FROM "
                 "zenda_pcp.pallet WHERE ID_PALLET = 9001"),
            (std::vector<std::vector<Value>>{{"R", "C", 101, 2}}));
  // Read again: the pallet exists now and its boxes are taken.
  EXPECT_EQ(post_one({{"ID_RECEPCAO_PRODUTO", Value(1)},
                      {"TIPO_RECEPCAO", Value("E")},
                      {"CODBAR", Value("P9001")}}),
            "Esta etiqueta ( 000000000101) já foi lida na Ordem de Recebimento 1.");
}

// A box of a pallet label that is refused takes the whole pallet back.
TEST_F(ExpedicaoTest, APalletLabelWithARefusedBoxLeavesNoneOfItsBoxes) {
  // Points consistency row 2 at product 103, so that one of pallet 9001's boxes no longer matches
  // what was announced.
  sql("UPDATE zenda_ven.consistencia_item_recepcao SET SEQUENCIAL_PRODUTO = 103 WHERE "
      "ID_CONSISTENCIA_ITEM_RECEPCAO = 2");
  // Only the refusal itself is checked here; its text is not pinned.
  EXPECT_NE(post_one({{"ID_RECEPCAO_PRODUTO", Value(1)},
                      {"TIPO_RECEPCAO", Value("E")},
                      {"CODBAR", Value("P9001")}}),
            "");
  // No item rows remain. A box that would pass alone is also taken back with the refused one.
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.item_recepcao_produto"), 0);
  // The pallet is not created either, so pallet creation belongs to the same rollback as the
  // boxes.
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_pcp.pallet"), 0);
}

// Every row of the change set is a read; the order's own type and company
// decide the checks, whatever the row says.
TEST_F(ExpedicaoTest, EveryReadOfAChangeSetIsPostedUnderItsOrdersTypeAndCompany) {
  // One change set carries two reads. The second names order 6, type "D" and company 2.
  auto r = post_reads({{"tItemRecebimento", reads({{{"CODBAR", Value(label("0000000003"))},
                                                    {"ID_ITEM_RECEPCAO_PRODUTO", Value(601)}},
                                                   {{"CODBAR", Value(label("0000000005"))},
                                                    {"ID_ITEM_RECEPCAO_PRODUTO", Value(602)},
                                                    {"ID_RECEPCAO_PRODUTO", Value(6)},
                                                    {"TIPO_RECEPCAO", Value("D")},
                                                    {"CODIGO_EMPRESA", Value(2)}}})}});
  // `r` is empty when the request itself fails, so the status is only read after this check.
  ASSERT_TRUE(r);
  // On failure, the decoded reason is printed to show which read was refused.
  EXPECT_EQ(r->status, 200) << expedicao_test::decoded_reason(r->reason);
  // Item 601 goes to order 2, the order used when no ID_RECEPCAO_PRODUTO is given. Item 602 goes
  // to order 6, the same label that R6 refuses under order 1.
  EXPECT_EQ(rows("SELECT ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO FROM "
                 "zenda_ven.item_recepcao_produto ORDER BY 1"),
            (std::vector<std::vector<Value>>{{601, 2}, {602, 6}}));
}

// Production stock: each item a read inserts is booked into the production
// table, also the boxes of a pallet label.
TEST_F(ExpedicaoTest, ConsumptionIsBookedForEveryItemInserted) {
  // A pallet label read with production stock type "P" and PCP table 123.
  EXPECT_EQ(post_one({{"ID_RECEPCAO_PRODUTO", Value(1)},
                      {"CODBAR", Value("P9001")},
                      {"TIPO_ESTOQUE", Value("P")},
                      {"ID_TABELA_PCP", Value(123)}}),
            "");
  // Two lots are expected, one for each box of pallet 9001. Boxes inserted by a pallet label are
  // booked like single reads.
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE ID_TABELA_PCP = 123 AND "
                  "ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"),
            2);
}

// Manual entries: a hook rack only above one piece, life control at T-10.
TEST_F(ExpedicaoTest, ManualEntriesTieTheHookRackOnlyAboveOnePiece) {
  // With 30 days of validity, a third of life is 10 days. Production at T-10 is accepted here,
  // while R11-manual-T-11 at T-11 is refused.
  const Read manual = {{"FORMA_ENTRADA", Value("M")},    {"SEQUENCIAL_PRODUTO", Value(101)},
                       {"QUANTIDADE", Value(1)},         {"PESO", Value(12.5)},
                       {"ID_GANCHEIRA", Value(55)},      {"DIAS_VALIDADE", Value(30)},
                       {"DATA_PRODUCAO", date_days(-10)}};
  // The two reads differ only in hook-rack quantity, box number and item id.
  Read one = manual, two = manual;
  one["QUANTIDADE_GANCHEIRA"] = Value(1);
  one["NUMERO_CAIXA"] = Value("M-1");
  one["ID_ITEM_RECEPCAO_PRODUTO"] = Value(701);
  two["QUANTIDADE_GANCHEIRA"] = Value(2);
  two["NUMERO_CAIXA"] = Value("M-2");
  two["ID_ITEM_RECEPCAO_PRODUTO"] = Value(702);
  EXPECT_EQ(post_one(one), "");
  EXPECT_EQ(post_one(two), "");
  // Item 701 stores no rack and no rack quantity, even though the read sent rack 55 with quantity
  // 1. Item 702, with quantity 2, keeps both. Weight is stored either way.
  EXPECT_EQ(rows("SELECT ID_ITEM_RECEPCAO_PRODUTO, ID_GANCHEIRA, QUANTIDADE_GANCHEIRA, PESO FROM "
                 "zenda_ven.item_recepcao_produto ORDER BY 1"),
            (std::vector<std::vector<Value>>{{701, Value(), Value(), 12.5}, {702, 55, 2, 12.5}}));
}

TEST_F(ExpedicaoTest, ChangeSetsOutsideTheDocksListAndBadValuesAreRefused) {
  auto unknown = reads({{{"CODBAR", Value(label("0000000003"))}}});
  // A lowercase change-set name is not matched to tItemRecebimento, and ApplyChanges answers that
  // the table id is not found.
  unknown.name = "titemrecebimento";
  auto r = post_reads({{"titemrecebimento", unknown}});
  EXPECT_EQ(expedicao_test::decoded_reason(r->reason), "ApplyChanges: ID de Tabela não encontrado");
  // A column the table does not have is refused by name before any lookup.
  EXPECT_EQ(post_one({{"CODBAR", Value(label("0000000003"))}, {"SENHA", Value("x")}}),
            "Field 'SENHA' is not a field of tItemRecebimento");
  // Text in a numeric column is refused with the value and the column named.
  EXPECT_EQ(post_one({{"CODBAR", Value(label("0000000003"))}, {"PESO", Value("doze")}}),
            "'doze' não é um valor numérico válido para PESO");
  // 31 February does not convert as a date in the regional format.
  EXPECT_EQ(post_one({{"FORMA_ENTRADA", Value("M")}, {"DATA_PRODUCAO", Value("31/02/2026")}}),
            "'31/02/2026' is not a valid date");
  // A body that is not base64 fails the whole request with status 500 and a non-empty reason.
  auto garbled = client->Post("/datasnap/rest/TExpedicao/%22ApplyChanges%22", session,
                              R"({"tItemRecebimento":"not base64 @@@"})", "application/json");
  ASSERT_TRUE(garbled);
  EXPECT_EQ(garbled->status, 500);
  EXPECT_NE(garbled->reason, "");
  // tMovimentoSaida is known but refused as not yet available on this server.
  auto shipping = post_reads({{"tMovimentoSaida", reads({{}})}});
  EXPECT_EQ(expedicao_test::decoded_reason(shipping->reason),
            "ApplyChanges: tMovimentoSaida ainda não disponível neste servidor");
  // None of these refused posts stored an item.
  EXPECT_EQ(count("SELECT COUNT(*) FROM zenda_ven.item_recepcao_produto"), 0);
}

}  // namespace
