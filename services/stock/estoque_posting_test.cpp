// TEstoque change posting and pallet grouping over HTTP, with the database
// read back: what a call stores, what a refused call leaves untouched, and
// the ledger and replication switch behind a grouping.
#include "services/stock/estoque_test_fixture.h"
#include "web/url.h"

namespace {

using estoque_test::EstoqueTest;
using Strings = std::vector<std::string>;

// Fixture for posting through ApplyChanges. Its helpers build a change set, check a refused answer
// and read back the tables a posting writes, so each test can show what a call stored or left
// alone.
class EstoquePosting : public EstoqueTest {
 protected:
  // Box 2 addressed at rack 201 of chamber 2 for company `empresa`.
  frame::Table box_addressing(const db::Value& empresa, std::int64_t id = 5000) {
    // The single row is an insert with key 5000 by default. It addresses lot 2, which reads
    // address 202 while nothing is stored and 201 once a posting succeeds, so box_address(2) tells
    // whether the row was kept.
    return inserted("tEnderecamentoCaixa",
                    {"ID_ENDERECAMENTO_CAIXA", "ID_CAMARA", "ID_ENDERECO_ALMOXARIFADO",
                     "ID_LOTE_ENTRADA", "USUARIO", "OPERACAO", "CODIGO_EMPRESA_CONECTADA"},
                    {{db::Value(id), db::Value(2), db::Value(201), db::Value(2),
                      db::Value("COLETOR"), db::Value("M"), empresa}});
  }
  // Each addressing row from key 5000 up, as "id@address@user" in key order. An empty result means
  // none of the test's rows were kept.
  Strings box_rows() {
    return read(
        "SELECT ID_ENDERECAMENTO_CAIXA || '@' || ID_ENDERECO_ALMOXARIFADO || '@' || USUARIO FROM "
        "zenda_pcp.enderecamento_caixa WHERE ID_ENDERECAMENTO_CAIXA >= 5000 ORDER BY 1");
  }
  // Current address of one lot. at(0) throws when the lot does not exist, so a missing fixture row
  // fails the test rather than comparing as empty.
  std::string box_address(int lot) {
    return read(
               "SELECT ID_ENDERECO_ALMOXARIFADO FROM zenda_pcp.lote_entrada WHERE "
               "ID_LOTE_ENTRADA = " +
               std::to_string(lot))
        .at(0);
  }
  // A refused call answers 500 with the message percent-encoded in the reason phrase and a JSON
  // body whose result array is empty.
  void expect_refused(const httplib::Result& r, const std::string& message) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    // value_or("") turns a reason that cannot be decoded into an empty text, which then fails the
    // comparison instead of throwing.
    EXPECT_EQ(web::percent_decode(r->reason).value_or(""), message);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(nlohmann::json::parse(r->body), nlohmann::json::parse(R"({"result":[]})"));
  }
};

// company_first runs before the row is stored. It makes company 1 the session's company, which
// sessao_empresa reads back, and lot 2 then reads 201.
TEST_F(EstoquePosting, BoxAddressingSetsTheCompanyAndMovesTheBox) {
  auto r = apply({{"tEnderecamentoCaixa", box_addressing(db::Value(1))}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->reason;
  EXPECT_EQ(box_rows(), Strings{"5000@201@COLETOR"});
  EXPECT_EQ(box_address(2), "201");
  EXPECT_EQ(read("SELECT CODIGO_EMPRESA FROM zenda.sessao_empresa"), Strings{"1"});
}

// Entry names must match exactly: "tpallet" differs only by case and gets the same unknown-name
// message as a name that does not exist. tInventario is a known name but is refused with its
// not-yet-available message.
TEST_F(EstoquePosting, UnknownOrMiscasedEntryNamesAreRefusedBeforeAnyWrite) {
  for (const char* name : {"tCaixasEnderecadas", "tpallet"}) {
    frame::Table other = box_addressing(db::Value(1));
    other.name = name;
    // The valid entry comes first in the list, so the empty box_rows shows that none of it is kept
    // when a later name is unknown.
    expect_refused(apply({{"tEnderecamentoCaixa", box_addressing(db::Value(1))}, {name, other}}),
                   "ID de Tabela não encontrado");
    EXPECT_EQ(box_rows(), Strings{});
  }
  expect_refused(apply({{"tInventario", box_addressing(db::Value(1))}}),
                 "ApplyChanges: tInventario ainda não disponível neste servidor");
}

// The plant database refuses a text longer than its column: the change set
// stores nothing and the terminal reads the database's message.
TEST_F(EstoquePosting, ATextLongerThanItsColumnStoresNothing) {
  frame::Table box = box_addressing(db::Value(1));
  // Column 4 is USUARIO in box_addressing's field order. 31 characters is one over the size of 30
  // the column has in tEnderecamentoCaixa.
  box.rows[0].current[4] = db::Value(std::string(31, 'U'));
  // Row 5001 is valid and comes first under the same entry name. After the failure neither row is
  // stored and lot 2 still reads 202.
  auto r = apply(
      {{"tEnderecamentoCaixa", box_addressing(db::Value(1), 5001)}, {"tEnderecamentoCaixa", box}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(web::percent_decode(r->reason).value_or("").find(
                "ORA-12899: value too large for column \"ZENDA_PCP\".\"ENDERECAMENTO_CAIXA\"."
                "\"USUARIO\" (actual: 31, maximum: 30)"),
            std::string::npos)
      << r->reason;
  EXPECT_EQ(box_rows(), Strings{});
  EXPECT_EQ(box_address(2), "202");
}

// Company 2 is not among the user's allowed companies, so set_company_context throws its own
// message. A company text that is not an integer is refused with an integer conversion message
// before any query runs. Both calls store nothing.
TEST_F(EstoquePosting, CompanyOutsideTheUsersCompaniesIsRefused) {
  expect_refused(apply({{"tEnderecamentoCaixa", box_addressing(db::Value(2))}}),
                 "Operação não permitida! Empresa 2 não permitida para o usuário TARVOS!");
  expect_refused(apply({{"tEnderecamentoCaixa", box_addressing(db::Value("1 OR 1=1"))}}),
                 "'1 OR 1=1' is not a valid integer value");
  EXPECT_EQ(box_rows(), Strings{});
  EXPECT_EQ(box_address(2), "202");
}

// Company 5 passes the allowed-company check, but the company block then fails with ORA-01400. The
// call fails and the first entry's row is undone with it.
TEST_F(EstoquePosting, RefusedCompanyBlockFailsTheCallAndRollsBack) {
  // Company 5 is allowed to the user but the business system does not know it.
  sql("INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('TARVOS', 5)");
  auto r = apply({{"tEnderecamentoCaixa", box_addressing(db::Value(1))},
                  {"tEnderecamentoCaixa", box_addressing(db::Value(5), 5001)}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(r->reason.find("ORA-01400"), std::string::npos) << r->reason;
  EXPECT_EQ(box_rows(), Strings{});
  EXPECT_EQ(box_address(2), "202");
  // The session's connection holds no transaction afterwards.
  r = apply({{"tEnderecamentoCaixa", box_addressing(db::Value(1))}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->reason;
  EXPECT_EQ(box_rows(), Strings{"5000@201@COLETOR"});
}

TEST_F(EstoquePosting, FailingSecondEntryLeavesTheFirstUnwritten) {
  // The pallet row lacks its required user: the database refuses it after
  // the box row and the company block of the second entry have run.
  frame::Table pallet_row =
      inserted("tEnderecamentoPallet",
               {"ID_ENDERECAMENTO_PALLET", "ID_PALLET", "DATA_CRIACAO", "OPERACAO", "ID_CAMARA",
                "ID_ENDERECO_ALMOXARIFADO", "CODIGO_EMPRESA_CONECTADA"},
               {{db::Value(6000), db::Value(10), db::Value(db::DateTime::now()), db::Value("E"),
                 db::Value(5), db::Value(501), db::Value(1)}});
  // The box entry runs first and succeeds on its own. The pallet entry's failure still leaves the
  // box row unstored and lot 2 at 202.
  auto r = apply({{"tEnderecamentoCaixa", box_addressing(db::Value(1))},
                  {"tEnderecamentoPallet", pallet_row}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(r->reason.find("USUARIO_CRIACAO"), std::string::npos) << r->reason;
  EXPECT_EQ(box_rows(), Strings{});
  EXPECT_EQ(box_address(2), "202");
  EXPECT_EQ(read("SELECT COUNT(*) FROM zenda_pcp.enderecamento_pallet"), Strings{"0"});
}

// Company 0 skips the allowed-company check. Pallet 11 takes address 501 and the creating user as
// its allocating user, and lot 1101, one of its boxes, reads 501 too.
TEST_F(EstoquePosting, PalletAddressingMovesThePalletAndItsBoxes) {
  frame::Table pallet_row = inserted(
      "tEnderecamentoPallet",
      {"ID_ENDERECAMENTO_PALLET", "ID_PALLET", "DATA_CRIACAO", "USUARIO_CRIACAO", "OPERACAO",
       "ID_CAMARA", "ID_ENDERECO_ALMOXARIFADO", "CODIGO_EMPRESA_CONECTADA"},
      {{db::Value(6000), db::Value(11), db::Value(db::DateTime::now()), db::Value("COLETOR"),
        db::Value("E"), db::Value(5), db::Value(501), db::Value(0)}});
  auto r = apply({{"tEnderecamentoPallet", pallet_row}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->reason;
  EXPECT_EQ(read("SELECT ID_ENDERECO_ALMOXARIFADO || '@' || USUARIO_ALOCACAO FROM "
                 "zenda_pcp.pallet WHERE ID_PALLET = 11"),
            Strings{"501@COLETOR"});
  EXPECT_EQ(box_address(1101), "501");
}

// ENCERRAR_PALLET 1 makes pallet_commands break up and close pallet 10 before its row is written.
// TARA_PALLET is a written column, so 27.5 is stored, read back as 27,5. PRODUTO_DESCRICAO is
// shown only, so the product's description keeps its value.
TEST_F(EstoquePosting, PalletCloseRunsBeforeTheRowIsStored) {
  const frame::Table pallets = table("GetPallet/10", "tPallet");
  auto r = apply({{"tPallet", edited(pallets, "tPallet", "ID_PALLET", 10,
                                     {{"ENCERRAR_PALLET", db::Value(1)},
                                      {"TARA_PALLET", db::Value(27.5)},
                                      {"PRODUTO_DESCRICAO", db::Value("alterada")}})}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->reason;
  EXPECT_EQ(read("SELECT SITUACAO || '@' || TARA_PALLET || '@' || NVL2(DATA_ENCERRAMENTO, 'f', "
                 "'a') FROM zenda_pcp.pallet WHERE ID_PALLET = 10"),
            Strings{"E@27,5@f"});
  EXPECT_EQ(read("SELECT DESCRICAO FROM zenda_ven.produto WHERE SEQUENCIAL_PRODUTO = 16"),
            Strings{"Fraldinha em lote"});
}

// Pallet 11 is marked E after the terminal read it, so the break-up procedure asked for by
// DESMONTAR raises ORA-20001. The whole call fails: the box row is undone and the tare of 30 is
// never stored, so it still reads as 0.
TEST_F(EstoquePosting, FailedPalletCommandFailsTheCall) {
  // Pallet 11 is finished by someone else after the terminal read it.
  const frame::Table pallets = table("GetPallet/11", "tPallet");
  sql("UPDATE zenda_pcp.pallet SET SITUACAO = 'E' WHERE ID_PALLET = 11");
  auto r =
      apply({{"tEnderecamentoCaixa", box_addressing(db::Value(1))},
             {"tPallet", edited(pallets, "tPallet", "ID_PALLET", 11,
                                {{"DESMONTAR", db::Value(1)}, {"TARA_PALLET", db::Value(30.0)}})}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(r->reason.find("ORA-20001: Pallet expedido/finalizado n"), std::string::npos)
      << r->reason;
  EXPECT_EQ(box_rows(), Strings{});
  EXPECT_EQ(read("SELECT NVL(TARA_PALLET, 0) FROM zenda_pcp.pallet WHERE ID_PALLET = 11"),
            Strings{"0"});
}

// Two rows flagged DESMONTAR in one set. changes = {0, 1} makes each_written_row visit both in
// that order, so both pallets get the command: both read E and lot 1001 no longer has a pallet.
TEST_F(EstoquePosting, EveryFlaggedPalletRowGetsItsCommand) {
  const frame::Table pallets = table("GetPallet/", "tPallet");
  frame::Table changes = edited(pallets, "tPallet", "ID_PALLET", 10, {{"DESMONTAR", db::Value(1)}});
  const frame::Table second =
      edited(pallets, "tPallet", "ID_PALLET", 14, {{"DESMONTAR", db::Value(1)}});
  // The edited row of pallet 14 is appended as row 1 of the first table, so both edits travel in
  // one entry.
  changes.rows.push_back(second.rows.at(0));
  changes.changes = {0, 1};
  auto r = apply({{"tPallet", changes}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->reason;
  EXPECT_EQ(read("SELECT ID_PALLET || SITUACAO FROM zenda_pcp.pallet WHERE ID_PALLET IN (10, "
                 "14) ORDER BY 1"),
            (Strings{"10E", "14E"}));
  EXPECT_EQ(read("SELECT NVL(ID_PALLET, 0) FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = "
                 "1001"),
            Strings{"0"});
}

// EXPEDIDO and STATUS are shown-only columns of tEtiquetaProduto, and ID_CAMARA is shown because
// it comes from the pallet. Only PESO is written: 12.75 is stored while EXPEDIDO stays 0 and the
// chamber stays 2.
TEST_F(EstoquePosting, BoxEditWritesTheLotButNeverItsStockState) {
  const frame::Table box = table("GetEtiquetaProduto/01063007001123456000/", "tEtiquetaProduto");
  auto r = apply({{"tEtiquetaProduto", edited(box, "tEtiquetaProduto", "ID_LOTE_ENTRADA", 7002,
                                              {{"PESO", db::Value(12.75)},
                                               {"EXPEDIDO", db::Value(1)},
                                               {"STATUS", db::Value("Vendida")},
                                               {"ID_CAMARA", db::Value(1)}})}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->reason;
  EXPECT_EQ(read("SELECT PESO || '@' || EXPEDIDO || '@' || ID_CAMARA FROM zenda_pcp.lote_entrada "
                 "WHERE ID_LOTE_ENTRADA = 7002"),
            Strings{"12,75@0@2"});
}

// A column that is not in the query's field list refuses the entry with an unencoded reason, and
// nothing is stored.
TEST_F(EstoquePosting, UnknownColumnIsRefusedBeforeAnyWrite) {
  frame::Table box = box_addressing(db::Value(1));
  box.fields.push_back({.name = "DATA_SAIDA", .type = db::DataType::Text});
  box.rows[0].current.push_back(db::Value("x"));
  auto r = apply({{"tEnderecamentoCaixa", box}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(r->reason, "Field 'DATA_SAIDA' is not a field of tEnderecamentoCaixa");
  EXPECT_EQ(box_rows(), Strings{});
}

// Grouping onto a pallet, with what case files cannot see.
class EstoqueAgrupamento : public EstoqueTest {
 protected:
  // Expects a 500 answer and returns its JSON "error" text. It returns empty when no answer came
  // back.
  std::string refused(const std::string& path) {
    auto r = get(path);
    EXPECT_TRUE(r && r->status == 500) << path;
    return r ? nlohmann::json::parse(r->body).value("error", "") : "";
  }
  // Every ledger row as "lot@quantity@quantity2@history", with '-' for a missing history, in
  // ledger sequence order.
  Strings ledger() {
    return read(
        "SELECT ID_LOTE_ENTRADA || '@' || QUANTIDADE || '@' || QUANTIDADE2 || '@' || "
        "NVL(HISTORICO, '-') FROM zenda_ven.conta_corrente_produto ORDER BY "
        "SEQUENCIAL_CONTA_CORRENTE");
  }
};

// Both messages are compared whole, so their wording and trailing blank must reach the terminal
// exactly as the grouping produces them.
TEST_F(EstoqueAgrupamento, MessagesKeepTheirTrailingBlank) {
  EXPECT_EQ(refused("setPalletAgrupado/RP000012345987/15"),
            "Operação não permitida! O Pallet que esta sendo montando pertence a recepção( 988 e "
            "a etiqueta lida pertence a recepção ( 987 )! ");
  EXPECT_EQ(refused("setPalletAgrupado/P10/10"),
            "Operação não permitida! A etiqueta lida já pertence ao pallet atual! ");
}

// After grouping P11 onto pallet 10, the pallet lot 1001 carries its own ledger row next to the
// others. The replication switch reads 0 afterwards.
TEST_F(EstoqueAgrupamento, ThePalletLotTakesWeightInItsLedgerToo) {
  ASSERT_EQ(get("setPalletAgrupado/P11/10")->status, 200);
  EXPECT_EQ(ledger(),
            (Strings{"1001@20@5@063001001", "1102@4,5@2@063001102", "1202@8@4@R063001202"}));
  EXPECT_EQ(read("SELECT ATIVO FROM zenda.replicacao"), Strings{"0"});
}

// Lot 1 is removed and an empty pallet 17 is added, so grouping onto 17 creates lot 1 with a
// ledger copy 1@10@3. Lot 1001's row drops to 10@2, and lots 1101 and 1102 no longer exist.
TEST_F(EstoqueAgrupamento, ANewLotCarriesACopyOfTheLedgerEntry) {
  sql("DELETE FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = 1;\n"
      "INSERT INTO zenda_pcp.pallet (ID_PALLET, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, ORIGEM, "
      "TIPO, SITUACAO) VALUES (17, 16, 20, 'P', 'H', 'I')");
  ASSERT_EQ(get("setPalletAgrupado/P11/17")->status, 200);
  EXPECT_EQ(ledger(), (Strings{"1001@10@2@063001001", "1102@4,5@2@063001102", "1202@8@4@R063001202",
                               "1@10@3@000000001"}));
  EXPECT_EQ(read("SELECT COUNT(*) FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA IN (1101, "
                 "1102)"),
            Strings{"0"});
}

// The receiving label goes onto pallet 10: lot 1001 reaches weight 25 and quantity 9 with a single
// ledger row for it. Receiving 987 keeps no items, and the replication switch reads 0.
TEST_F(EstoqueAgrupamento, AReceivingLabelOntoAPalletLotBooksTheLedgerOnce) {
  ASSERT_EQ(get("setPalletAgrupado/RP000012345987/10")->status, 200);
  EXPECT_EQ(ledger(),
            (Strings{"1001@25@9@063001001", "1102@4,5@2@063001102", "1202@8@4@R063001202"}));
  EXPECT_EQ(read("SELECT PESO || '@' || QUANTIDADE FROM zenda_pcp.lote_entrada WHERE "
                 "ID_LOTE_ENTRADA = 1001"),
            Strings{"25@9"});
  EXPECT_EQ(read("SELECT COUNT(*) FROM zenda_ven.item_recepcao_produto WHERE "
                 "ID_RECEPCAO_PRODUTO = 987"),
            Strings{"0"});
  EXPECT_EQ(read("SELECT ATIVO FROM zenda.replicacao"), Strings{"0"});
}

TEST_F(EstoqueAgrupamento, AFailureUndoesTheWholeGrouping) {
  // The new lot's ledger copy cannot be stored: nothing of the grouping stays.
  sql("DELETE FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = 1;\n"
      "INSERT INTO zenda_pcp.pallet (ID_PALLET, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, ORIGEM, "
      "TIPO, SITUACAO) VALUES (17, 16, 20, 'P', 'H', 'I');\n"
      "INSERT INTO zenda_ven.conta_corrente_produto (SEQUENCIAL_CONTA_CORRENTE) VALUES (100000)");
  // Ledger row 100000 was inserted beforehand. After the 500, lots 1101 to 1103 are all still on
  // pallet 11 and none are on pallet 17.
  auto r = get("setPalletAgrupado/P11/17");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(read("SELECT ID_LOTE_ENTRADA || '@' || ID_PALLET FROM zenda_pcp.lote_entrada WHERE "
                 "ID_PALLET IN (11, 17) ORDER BY 1"),
            (Strings{"1101@11", "1102@11", "1103@11"}));
}

// A box template number that names no template gives one empty label.
TEST_F(EstoqueAgrupamento, BoxLabelOfAnUnknownTemplateIsOneEmptyText) {
  const frame::Table t = table("GetEtiquetaProdutoZPL/063007001/99", "tResultZPL");
  // The answer is exactly one row whose first column is an empty text, not an empty table.
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].current.at(0), db::Value(""));
}

}  // namespace
