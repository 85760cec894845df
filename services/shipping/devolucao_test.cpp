// Returned boxes over HTTP: reads of return orders ("D") against what was
// sold and the return report, and the database read back.
#include "services/shipping/expedicao_test_fixture.h"

namespace {

using db::Value;
using expedicao_test::ExpedicaoTest;
using expedicao_test::label;
using Read = std::map<std::string, Value>;

// Customer order 7001 (invoiced) sold boxes 700101, 700201, 700301
// (cancelled since), 700401 (hand-moved product) and 700501, SIF 1234, on
// pallet 7700. Return report 7401 names the first four; return order 8 takes
// them into lot 7601. Orders 7002 and 7003 re-invoice 7001 and 7002; return
// report 7420 on 7003 (a re-invoice) names 700201 for return order 10.
const char* const kSold = R"SQL(
INSERT INTO zenda_ven.categoria_pedido (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, REFATURAMENTO) VALUES (1, 'Venda', 0);
INSERT INTO zenda_ven.categoria_pedido (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, REFATURAMENTO) VALUES (2, 'Refaturamento', 1);
INSERT INTO zenda_ven.pedido (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (7001, 7001, 1, 'F', 1);
INSERT INTO zenda_ven.pedido (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (7002, 7002, 1, 'F', 2);
INSERT INTO zenda_ven.pedido (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (7003, 7003, 1, 'F', 2);
INSERT INTO zenda_ven.item_pedido (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE_PESO, VALOR_UNITARIO) VALUES (7101, 7001, 101, 100, 30);
INSERT INTO zenda_ven.item_pedido (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE_PESO, VALOR_UNITARIO) VALUES (7104, 7001, 103, 10, 30);
INSERT INTO zenda_pcp.pallet (ID_PALLET, SITUACAO) VALUES (7700, 'E');
INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, ID_LOTE_ENTRADA, CODIGO_ALMOXARIFADO) VALUES (7201, 7101, '000000700101', 7301, 20);
INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, ID_LOTE_ENTRADA, CODIGO_ALMOXARIFADO) VALUES (7202, 7101, '000000700201', 7302, 20);
INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, ID_LOTE_ENTRADA, CODIGO_ALMOXARIFADO) VALUES (7203, 7101, '000000700301', 7303, 20);
INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, ID_LOTE_ENTRADA, CODIGO_ALMOXARIFADO) VALUES (7204, 7104, '000000700401', 7304, 20);
INSERT INTO zenda_ven.item_pedido_lote (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, ID_LOTE_ENTRADA, CODIGO_ALMOXARIFADO) VALUES (7205, 7101, '000000700501', 7305, 20);
INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_PALLET, ID_ITEM_PEDIDO_LOTE, CANCELADO, EXPEDIDO, PESO, QUANTIDADE, CODIGO_SIF, DATA_PRODUCAO) VALUES (7301, '000000700101', 101, 7700, 7201, 0, 1, 20.5, 1, '1234', TO_DATE('20/11/2026', 'DD/MM/YYYY'));
INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_PALLET, ID_ITEM_PEDIDO_LOTE, CANCELADO, EXPEDIDO, PESO, QUANTIDADE, CODIGO_SIF) VALUES (7302, '000000700201', 101, 7700, 7202, 0, 1, 21, 1, '1234');
INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_ITEM_PEDIDO_LOTE, CANCELADO, EXPEDIDO, PESO, QUANTIDADE, CODIGO_SIF) VALUES (7303, '000000700301', 101, 7203, 1, 1, 22, 1, '1234');
INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_ITEM_PEDIDO_LOTE, CANCELADO, EXPEDIDO, PESO, QUANTIDADE, CODIGO_SIF) VALUES (7304, '000000700401', 103, 7204, 0, 1, 23, 1, '1234');
INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_ITEM_PEDIDO_LOTE, CANCELADO, EXPEDIDO, PESO, QUANTIDADE, CODIGO_SIF) VALUES (7305, '000000700501', 101, 7205, 0, 1, 24, 1, '1234');
INSERT INTO zenda_ven.motivo_devolucao_venda (CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, QUEBRA_PESO, CONFIRMAR_MOTIVO) VALUES (3, 'Avaria', 0, 1);
INSERT INTO zenda_ven.boletim_ocorrencia_dev (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, REFATURAMENTO) VALUES (7401, 1, 7001, 0);
INSERT INTO zenda_ven.boletim_ocorrencia_dev_item (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, CODIGO_MOTIVO_DEVOLUCAO_VENDA) VALUES (7501, 7401, 7001, 101, '000000700101', 3);
INSERT INTO zenda_ven.boletim_ocorrencia_dev_item (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, CODIGO_MOTIVO_DEVOLUCAO_VENDA) VALUES (7502, 7401, 7001, 101, '000000700201', 3);
INSERT INTO zenda_ven.boletim_ocorrencia_dev_item (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, CODIGO_MOTIVO_DEVOLUCAO_VENDA) VALUES (7503, 7401, 7001, 101, '000000700301', 3);
INSERT INTO zenda_ven.boletim_ocorrencia_dev_item (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, CODIGO_MOTIVO_DEVOLUCAO_VENDA) VALUES (7504, 7401, 7001, 103, '000000700401', 3);
INSERT INTO zenda_ven.recepcao_produto (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO, TIPO_RECEPCAO, FORMA_ENTRADA, LIBERADA_RECEPCAO, UTILIZA_RECEPCAO_FORMA_ENTRADA) VALUES (8, 1, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'D', 'L', 1, 0);
INSERT INTO zenda_ven.lote_devolucao (ID_LOTE_DEVOLUCAO, ID_RECEPCAO_PRODUTO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (7601, 8, 7401);
INSERT INTO zenda_ven.recepcao_produto (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO, TIPO_RECEPCAO, FORMA_ENTRADA, LIBERADA_RECEPCAO, UTILIZA_RECEPCAO_FORMA_ENTRADA) VALUES (9, 1, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'D', 'L', 1, 0);
INSERT INTO zenda_ven.boletim_ocorrencia_dev (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, REFATURAMENTO) VALUES (7410, 1, 7001, 0);
INSERT INTO zenda_ven.boletim_pedido_refaturado (ID_BOLETIM_PEDIDO_REFATURADO, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO) VALUES (1, 7410, 7002);
INSERT INTO zenda_ven.boletim_ocorrencia_dev (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, REFATURAMENTO) VALUES (7411, 1, 7002, 0);
INSERT INTO zenda_ven.boletim_pedido_refaturado (ID_BOLETIM_PEDIDO_REFATURADO, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO) VALUES (2, 7411, 7003);
INSERT INTO zenda_ven.boletim_ocorrencia_dev (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, REFATURAMENTO) VALUES (7420, 1, 7003, 1);
INSERT INTO zenda_ven.boletim_ocorrencia_dev_item (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, CODIGO_MOTIVO_DEVOLUCAO_VENDA) VALUES (7520, 7420, 7003, 101, '000000700201', 3);
INSERT INTO zenda_ven.recepcao_produto (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO, TIPO_RECEPCAO, FORMA_ENTRADA, LIBERADA_RECEPCAO, UTILIZA_RECEPCAO_FORMA_ENTRADA) VALUES (10, 1, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'D', 'L', 1, 0);
INSERT INTO zenda_ven.lote_devolucao (ID_LOTE_DEVOLUCAO, ID_RECEPCAO_PRODUTO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (7620, 10, 7420)
)SQL";

// Fixture for return-order reads: the constructor loads kSold, so every test body starts from the
// same sales, pallet, return reports and return orders 8, 9 and 10, and each test's own inserts
// and updates build on those rows.
class Devolucao : public ExpedicaoTest {
 protected:
  // kSold holds many statements in one string, and the whole string is passed to sql() at once,
  // before any test body runs.
  Devolucao() { sql(kSold); }
  // Builds one read for return order 8 with destination 1 and a null entry invoice, then lets each
  // key of r replace or add to those defaults; e.g. returned({{"ID_RECEPCAO_PRODUTO", Value(9)},
  // {"CODBAR", ...}}) keeps TIPO_RECEPCAO "D" and destination 1 but points at order 9, which has
  // no return lot linked to a report.
  static Read returned(Read r) {
    // NUMERO_NOTA_ENTRADA is part of every read as a null Value rather than being left out of the
    // map.
    Read base = {{"ID_RECEPCAO_PRODUTO", Value(8)},
                 {"TIPO_RECEPCAO", Value("D")},
                 {"ID_DESTINO_RECEPCAO_PRODUTO", Value(1)},
                 {"NUMERO_NOTA_ENTRADA", Value()}};
    // Assigning by key lets a case override a default, as with ID_RECEPCAO_PRODUTO or
    // ID_DESTINO_RECEPCAO_PRODUTO, or add fields such as CODBAR, SIF and PESO; r is taken by
    // value, so the caller's map stays unchanged.
    for (auto& [k, v] : r) base[k] = v;
    return base;
  }
  // Counts the stored items across every return lot, so a refused read shows up as this count
  // staying at zero.
  std::int64_t returned_items() {
    return count("SELECT COUNT(*) FROM zenda_ven.item_lote_devolucao");
  }
};

// Every case here must come back with its exact status text and store nothing: a return order with
// no report, an unknown pallet, a box the order never sold, a sold box missing from report 7401, a
// hand-moved product, a cancelled box, a bad destination, a missing SIF and a SIF other than the
// sold one.
TEST_F(Devolucao, ReturnedBoxesAreRefusedWithTheirMessagesAndNothingStored) {
  // Each pair is a read and the exact status text expected from post_one; trailing blanks and
  // punctuation are part of the comparison, so "no pedido 7001! " must keep its final space.
  const std::vector<std::pair<Read, const char*>> cases = {
      {{{"ID_RECEPCAO_PRODUTO", Value(9)}, {"CODBAR", Value(label("0000007001"))}},
       "Não encontrado B.O para essa recepção!"},
      {{{"CODBAR", Value("P424242")}}, "Pallet não encontrado"},
      {{{"CODBAR", Value(label("0000009999"))}}, "Caixa não encontrada no pedido 7001! "},
      {{{"CODBAR", Value(label("0000007005"))}},
       "Caixa não encontrada no Boletim Ocorrência 7401! "},
      {{{"CODBAR", Value(label("0000007004"))}},
       "Atenção! Produto informado está parametrizado como movimentação manual, verifique o "
       "cadastro do Produto."},
      {{{"CODBAR", Value(label("0000007003"))}},
       "Esta caixa está cancelada. Não será possível recepcioná-la"},
      {{{"CODBAR", Value(label("0000007001"))}, {"ID_DESTINO_RECEPCAO_PRODUTO", Value(2)}},
       "Destino da Recepção inválido!"},
      {{{"CODBAR", Value(label("0000007001"))}, {"SEQUENCIAL_PRODUTO", Value(101)}},
       "Atenção SIF não informado! Vefique!"},
      {{{"CODBAR", Value(label("0000007001"))},
        {"SEQUENCIAL_PRODUTO", Value(101)},
        {"SIF", Value("9999")}},
       // The status line carries the message's carriage return as a blank.
       "Atenção! SIF não permitido! Os produtos vendidos pertencem ao(s) SIF(s):  1234"},
  };
  // All cases share one pair of assertions, so SCOPED_TRACE puts the expected message into any
  // failure report; the count is checked after every case, so a refused read that still stored a
  // row fails at that same case.
  for (const auto& [read, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(post_one(returned(read)), message);
    EXPECT_EQ(returned_items(), 0);
  }
}

// One accepted read of a sold box, the row it stores, a second read of the same label, and then
// the receiving-items endpoint for order 8.
TEST_F(Devolucao, AReturnedBoxGoesIntoTheLotOnceLinkedToItsReportItem) {
  // The SIF is sent with a trailing blank, yet it matches the sold SIF 1234, and the row below
  // holds "1234", so blanks around the SIF read are not part of the comparison.
  EXPECT_EQ(post_one(returned({{"CODBAR", Value(label("0000007001"))},
                               {"SEQUENCIAL_PRODUTO", Value(101)},
                               {"SIF", Value("1234 ")}})),
            "");
  // The stored item takes lot 7601 (return order 8), report item 7501, reason 3, destination 1,
  // warehouse 20 and weight 20.5 from the sold box and its stock lot; ID_PALLET is expected null
  // even though stock lot 7301 sits on pallet 7700.
  EXPECT_EQ(rows("SELECT ID_LOTE_DEVOLUCAO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, CODIGO_SIF,"
                 " ID_BOLETIM_OCORRENCIA_DEV_ITEM, CODIGO_MOTIVO_DEVOLUCAO_VENDA,"
                 " ID_DESTINO_DEVOLUCAO, CODIGO_ALMOXARIFADO, FORMA_ENTRADA, ID_PALLET"
                 " FROM zenda_ven.item_lote_devolucao"),
            (std::vector<std::vector<Value>>{
                {7601, "000000700101", 101, 20.5, "1234", 7501, 3, 1, 20, "L", Value()}}));
  // Reading the same label again is refused with the cancelled-box text, so a box goes into a
  // return lot once.
  EXPECT_EQ(post_one(returned({{"CODBAR", Value(label("0000007001"))}})),
            "Esta caixa está cancelada. Não será possível recepcioná-la!");
  // The report lists its items in item order; the return shows in the order's items.
  auto r = get("getItensRecebimento/8");
  // ASSERT_TRUE ends the test when no response came back, because the next line dereferences r.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

// A pallet label returns every sold box on it; read again it is refused.
TEST_F(Devolucao, APalletLabelReturnsItsBoxesAndOnlyOnce) {
  // Pallet 7700 holds stock lots 7301 and 7302 only, as 7303 to 7305 have no pallet, so one pallet
  // read stores two items, each linked to its own item of report 7401.
  EXPECT_EQ(post_one(returned({{"CODBAR", Value("P7700")}})), "");
  EXPECT_EQ(rows("SELECT NUMERO_CAIXA, ID_BOLETIM_OCORRENCIA_DEV_ITEM FROM"
                 " zenda_ven.item_lote_devolucao ORDER BY 1"),
            (std::vector<std::vector<Value>>{{"000000700101", 7501}, {"000000700201", 7502}}));
  // Setting ID_PALLET_EXPEDICAO on one of the pallet's lots is the condition this test sets up for
  // the "already read" refusal below.
  sql("UPDATE zenda_pcp.lote_entrada SET ID_PALLET_EXPEDICAO = 7700 WHERE ID_LOTE_ENTRADA = 7301");
  EXPECT_EQ(post_one(returned({{"CODBAR", Value("P7700")}})),
            "Atenção! O Pallet informado já foi lido!");
}

// The sold box is looked up among the boxes loaded on invoiced orders only:
// a box that never left is not found at all, and a loaded box counts as
// shipped even while its stock lot still says otherwise. A report whose item
// names no customer order nor box searches every invoiced order and takes
// any sold box for its current item.
TEST_F(Devolucao, OnlyBoxesLoadedOnAnInvoicedOrderComeBack) {
  // Adds box 709901, never sold and not shipped; report 7430, whose only item names a product but
  // no order and no box; return order 11 with lot 7630 on that report; and clears EXPEDIDO on sold
  // lot 7301.
  sql("INSERT INTO zenda_pcp.lote_entrada (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,"
      " CANCELADO, EXPEDIDO, PESO, QUANTIDADE) VALUES (7399, '000000709901', 101, 0, 0, 5, 1);"
      "INSERT INTO zenda_ven.boletim_ocorrencia_dev (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA,"
      " REFATURAMENTO) VALUES (7430, 1, 0);"
      "INSERT INTO zenda_ven.boletim_ocorrencia_dev_item (ID_BOLETIM_OCORRENCIA_DEV_ITEM,"
      " ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PRODUTO, CODIGO_MOTIVO_DEVOLUCAO_VENDA)"
      " VALUES (7530, 7430, 101, 3);"
      "INSERT INTO zenda_ven.recepcao_produto (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO,"
      " TIPO_RECEPCAO, FORMA_ENTRADA, LIBERADA_RECEPCAO, UTILIZA_RECEPCAO_FORMA_ENTRADA)"
      " VALUES (11, 1, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'D', 'L', 1, 0);"
      "INSERT INTO zenda_ven.lote_devolucao (ID_LOTE_DEVOLUCAO, ID_RECEPCAO_PRODUTO,"
      " ID_BOLETIM_OCORRENCIA_DEV) VALUES (7630, 11, 7430);"
      "UPDATE zenda_pcp.lote_entrada SET EXPEDIDO = 0 WHERE ID_LOTE_ENTRADA = 7301");
  // On return order 11 the report has no customer order, so the not-found text names no order
  // number.
  EXPECT_EQ(post_one(returned(
                {{"ID_RECEPCAO_PRODUTO", Value(11)}, {"CODBAR", Value(label("0000007099"))}})),
            "Caixa não encontrada!");
  // The same label on return order 8 names order 7001, the order of report 7401.
  EXPECT_EQ(post_one(returned({{"CODBAR", Value(label("0000007099"))}})),
            "Caixa não encontrada no pedido 7001! ");
  EXPECT_EQ(returned_items(), 0);
  // Box 700101 is taken although its stock lot now says not shipped, because it is loaded on
  // invoiced order 7001.
  EXPECT_EQ(post_one(returned({{"CODBAR", Value(label("0000007001"))}})), "");
  // Box 700501 is missing from report 7401, but report 7430 names no box, so on order 11 it is
  // taken for item 7530.
  EXPECT_EQ(post_one(returned(
                {{"ID_RECEPCAO_PRODUTO", Value(11)}, {"CODBAR", Value(label("0000007005"))}})),
            "");
  // Ordered by lot: 7601 holds the box read on order 8, 7630 the box read on order 11.
  EXPECT_EQ(rows("SELECT ID_LOTE_DEVOLUCAO, NUMERO_CAIXA, ID_BOLETIM_OCORRENCIA_DEV_ITEM FROM"
                 " zenda_ven.item_lote_devolucao ORDER BY 1"),
            (std::vector<std::vector<Value>>{{7601, "000000700101", 7501},
                                             {7630, "000000700501", 7530}}));
}

// Sold without a SIF: any SIF read is taken, none is not.
TEST_F(Devolucao, AnOrderSoldWithoutSifTakesAnySifButNotNone) {
  // The sold lots of product 101 now carry a single blank as SIF, which counts as sold without a
  // SIF.
  sql("UPDATE zenda_pcp.lote_entrada SET CODIGO_SIF = ' ' WHERE SEQUENCIAL_PRODUTO = 101");
  // A manual read (FORMA_ENTRADA "M") names product, box text and weight directly, with no label
  // to look up.
  const Read manual = {{"FORMA_ENTRADA", Value("M")},
                       {"SEQUENCIAL_PRODUTO", Value(101)},
                       {"NUMERO_CAIXA", Value("SEM-ETIQUETA")},
                       {"PESO", Value(9.5)}};
  // The two reads differ only in SIF: a blank one and "4321", a SIF that was never sold.
  Read none = manual, some = manual;
  none["SIF"] = Value(" ");
  some["SIF"] = Value("4321");
  // A blank SIF read is refused even when the sale had none.
  EXPECT_EQ(post_one(returned(none)), "Atenção SIF não informado! Vefique!");
  EXPECT_EQ(returned_items(), 0);
  // Any non-blank SIF is taken when the sale had none.
  EXPECT_EQ(post_one(returned(some)), "");
  EXPECT_EQ(returned_items(), 1);
}

// A manual return is taken after the SIF check alone.
TEST_F(Devolucao, AManualReturnIsTakenAfterTheSifCheck) {
  // Manual read with a matching SIF and a null quantity; no label, pallet or report checks apply.
  EXPECT_EQ(post_one(returned({{"FORMA_ENTRADA", Value("M")},
                               {"SEQUENCIAL_PRODUTO", Value(101)},
                               {"NUMERO_CAIXA", Value("SEM-ETIQUETA")},
                               {"PESO", Value(9.5)},
                               {"SIF", Value("1234")},
                               {"QUANTIDADE", Value()}})),
            "");
  // The stored quantity is 1.0 although the read sent a null QUANTIDADE, and the free box text is
  // stored as it was sent.
  EXPECT_EQ(rows("SELECT NUMERO_CAIXA, PESO, QUANTIDADE, CODIGO_SIF, FORMA_ENTRADA FROM"
                 " zenda_ven.item_lote_devolucao"),
            (std::vector<std::vector<Value>>{{"SEM-ETIQUETA", 9.5, 1.0, "1234", "M"}}));
}

// Order 7003 re-invoices 7002, which re-invoices 7001: the box is searched on
// 7001. A chain that comes back on itself is refused, not followed for ever.
TEST_F(Devolucao, AReInvoiceChainIsFollowedToItsFirstOrderAndACycleIsRefused) {
  // Report 7420 on order 7003 is a re-invoice: link 2 (report 7411 on 7002) leads back to 7002 and
  // link 1 (report 7410 on 7001) leads back to 7001, where box 700201 was sold.
  EXPECT_EQ(post_one(returned(
                {{"ID_RECEPCAO_PRODUTO", Value(10)}, {"CODBAR", Value(label("0000007002"))}})),
            "");
  // The box goes into lot 7620, the lot of return order 10.
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM zenda_ven.item_lote_devolucao WHERE ID_LOTE_DEVOLUCAO = 7620"),
      1);
  // A box the first order did not sell is named missing on the report's own order.
  EXPECT_EQ(post_one(returned(
                {{"ID_RECEPCAO_PRODUTO", Value(10)}, {"CODBAR", Value(label("0000009999"))}})),
            "Caixa não encontrada no pedido 7003! ");
  // Items are cleared first so the box is not refused as already read; pointing report 7410 at
  // order 7003 makes 7002 re-invoice 7003 while 7003 re-invoices 7002, a cycle.
  sql("DELETE FROM zenda_ven.item_lote_devolucao;"
      "UPDATE zenda_ven.boletim_ocorrencia_dev SET SEQUENCIAL_PEDIDO = 7003 WHERE "
      "ID_BOLETIM_OCORRENCIA_DEV = 7410");
  // The refusal names 7003, the order the chain started from.
  EXPECT_EQ(post_one(returned(
                {{"ID_RECEPCAO_PRODUTO", Value(10)}, {"CODBAR", Value(label("0000007002"))}})),
            "Atenção! Refaturamento circular no pedido 7003!");
  // The cycle stores nothing.
  EXPECT_EQ(returned_items(), 0);
}

}  // namespace
