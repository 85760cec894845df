// Inventory counting over HTTP, count reads posted as a terminal posts them,
// with the database read back: what a read counts, what a refused read
// leaves (only its occurrence), and what two terminals reading one box get.
#include <algorithm>
#include <thread>

#include "services/stock/estoque_test_fixture.h"
#include "web/url.h"

namespace {

using estoque_test::EstoqueTest;
using Strings = std::vector<std::string>;

TEST(EstoqueInventarioCases, CaseFolder) {
  // run_case_folder runs every case file in the folder against the service registry. The result
  // must be above zero, so an empty or unreadable folder fails instead of passing silently.
  EXPECT_GT(test_support::run_case_folder(services::registry(), "services/stock/inventario_cases"),
            0);
}

// Each test starts from the EstoqueTest database plus the inventory seed. The helpers post scans
// the way a terminal does and read tables back as joined strings, so one comparison checks a whole
// row.
class EstoqueInventario : public EstoqueTest {
 protected:
  EstoqueInventario() {
    // The seed is loaded before every test, so the inventories, boxes, pallets and addresses the
    // tests name (61 to 70, lots 600xx, pallets 601 to 605) are fresh in each one.
    sql(test_support::read_seed_file("services/stock/inventario_cases/seed.sql"));
  }

  // One scan as the terminal sends it: a row of "tInventarioCodBar".
  static frame::Table leitura(const std::string& processo, std::int64_t inventario,
                              const std::string& codbar, std::int64_t pallet = 0,
                              double quantidade = 0, double peso = 0) {
    // The values follow tInventarioCodBar's field order, so index 1 is ID_INVENTARIO and index 10
    // is ID_PALLET; ReadsOfOneSetArePostedInOrder rewrites those indexes directly. MAQUINA_LEITURA
    // is sent null, yet the rows read back show COLETOR01 as the machine, the value sent in
    // NOME_TERMINAL.
    return inserted(
        "tInventarioCodBar",
        {"ID_INVENTARIO_CODBAR", "ID_INVENTARIO", "CODBAR", "QUANTIDADE", "PESO", "MAQUINA_LEITURA",
         "MODO_LEITURA", "SEQUENCIAL_PRODUTO", "NOME_TERMINAL", "PROCESSO", "ID_PALLET",
         "DATA_PRODUCAO", "DATA_VALIDADE"},
        {{db::Value(1), db::Value(inventario), db::Value(codbar), db::Value(quantidade),
          db::Value(peso), db::Value(), db::Value("L"), db::Value(0), db::Value("COLETOR01"),
          db::Value(processo), db::Value(pallet), db::Value(db::DateTime::from_parts(2026, 12, 1)),
          db::Value(db::DateTime::from_parts(2027, 1, 30))}});
  }
  httplib::Result ler(const std::string& codbar, std::int64_t inventario = 61) {
    // This is a plain count read: process "CONTAGEM", inventory 61 unless another is given, and no
    // pallet, quantity or weight.
    return apply({{"tInventarioCodBar", leitura("CONTAGEM", inventario, codbar)}});
  }
  // A box label of the 14-character layout: "01", the box number, "99".
  static std::string caixa(int n) {
    // Worked example for n = 1: numero is "1", the ten-minus-one zeros become "600000000", and the
    // label is "01" + "6000000001" + "99", 14 characters. For n = 999 the box number is
    // "6000000999". n must have at most nine digits to keep a 10-digit box number.
    std::string numero = std::to_string(n);
    return "01" + std::string(10 - numero.size(), '0').replace(0, 1, "6") + numero + "99";
  }
  Strings contagens() {
    // Count rows are fields joined by '@': lot, count, pallet, product line, address, pallet
    // count, machine, user. A null pallet or pallet count shows as 0 and a null address as -1, so
    // the 0 expected for plain box reads means the address column holds 0 rather than null.
    return read(
        "SELECT ID_LOTE_ENTRADA || '@' || NUMERO_CONTAGEM || '@' || NVL(ID_PALLET, 0) || '@' || "
        "ID_INVENTARIO_PRODUTO || '@' || NVL(ID_ENDERECO_ALMOXARIFADO, -1) || '@' || "
        "NVL(ID_INVENTARIO_CONTAGEM_PALLET, 0) || '@' || MAQUINA_CRIACAO || '@' || "
        "USUARIO_CRIACAO FROM zenda_pcp.inventario_contagem ORDER BY ID_INVENTARIO_CONTAGEM");
  }
  Strings ocorrencias() {
    // Occurrence rows are fields joined by '|': box or pallet label, product line, count, pallet
    // count, machine, user, alert flag and the refusal text. Ordinary reads leave count 0; pallet
    // counts leave their count number.
    return read(
        "SELECT NUMERO_CAIXA || '|' || ID_INVENTARIO_PRODUTO || '|' || NUMERO_CONTAGEM || '|' || "
        "NVL(ID_INVENTARIO_CONTAGEM_PALLET, 0) || '|' || MAQUINA_LEITURA || '|' || "
        "USUARIO_LEITURA || '|' || MENSAGEM_ALERTA || '|' || OCORRENCIA FROM "
        "zenda_pcp.inventario_ocorrencias ORDER BY ID_INVENTARIO_OCORRENCIAS");
  }
  Strings liberacoes() {
    // Releases come back as "inventory@count@user", sorted on that text. They show which counts a
    // read opened on its own, next to the rows a test inserted.
    return read(
        "SELECT ID_INVENTARIO || '@' || NUMERO_CONTAGEM_LIBERADA || '@' || USUARIO_LIBERACAO "
        "FROM zenda_pcp.controle_contagem_inventario ORDER BY 1");
  }
  // A refusal answers 500 with the percent-decoded reason as its message and an empty result array
  // as its body. ASSERT_TRUE ends only this helper, so the test still runs its later checks.
  static void recusada(const httplib::Result& r, const std::string& message) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(web::percent_decode(r->reason).value_or(""), message);
    EXPECT_EQ(nlohmann::json::parse(r->body), nlohmann::json::parse(R"({"result":[]})"));
  }
  // This is for refusals whose message holds a reading date that cannot be matched exactly. It
  // records a failure unless the answer is a 500, and it returns "" when no response arrived.
  static std::string motivo(const httplib::Result& r) {
    EXPECT_TRUE(r && r->status == 500);
    return r ? web::percent_decode(r->reason).value_or("") : "";
  }
  static void aceita(const httplib::Result& r) {
    ASSERT_TRUE(r);
    // On failure, the decoded reason is printed so the server's refusal text shows up in the test
    // log.
    EXPECT_EQ(r->status, 200) << web::percent_decode(r->reason).value_or("");
  }
};

TEST_F(EstoqueInventario, BoxLabelIsCountedOncePerCount) {
  aceita(ler(caixa(1)));
  EXPECT_EQ(contagens(), Strings{"60001@1@0@6101@0@0@COLETOR01@TARVOS"});
  EXPECT_EQ(liberacoes(), Strings{"61@1@TARVOS"});
  // The same box again in count 1: refused, naming the first reading.
  auto r = ler(caixa(1));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  const std::string m = web::percent_decode(r->reason).value_or("");
  // rfind(prefix, 0) == 0 is a prefix match. The reading date after the prefix changes each run,
  // so the user and the machine are checked with find.
  EXPECT_EQ(m.rfind("Etiqueta (6000000001) ja foi lida no inventário 61 na data ", 0), 0u) << m;
  EXPECT_NE(m.find(" pelo usuario TARVOS na maquina COLETOR01"), std::string::npos) << m;
  // A repeat box is refused without a second count row, but its refusal leaves an occurrence with
  // count 0 and the full message.
  EXPECT_EQ(contagens().size(), 1u);
  EXPECT_EQ(ocorrencias(), Strings{"6000000001|6101|0|0|COLETOR01|TARVOS|0|" + m});
  // Count 2 released: the box counts again.
  sql("INSERT INTO zenda_pcp.controle_contagem_inventario (ID_CONTROLE_CONTAGEM_INVENTARI, "
      "ID_INVENTARIO, NUMERO_CONTAGEM_LIBERADA) VALUES (9001, 61, 2)");
  // With count 2 released, tBuscaInventario's MAX gives 2, so the same box is accepted again and
  // its new row carries count 2.
  aceita(ler(caixa(1)));
  EXPECT_EQ(contagens().back(), "60001@2@0@6101@0@0@COLETOR01@TARVOS");
}

TEST_F(EstoqueInventario, PalletLabelCountsEveryBoxOfThePallet) {
  aceita(ler("P601"));
  // A pallet label writes one row per box of pallet 601, in descending lot order, each with pallet
  // 601 and no pallet count.
  EXPECT_EQ(contagens(), (Strings{"60103@1@601@6101@0@0@COLETOR01@TARVOS",
                                  "60102@1@601@6101@0@0@COLETOR01@TARVOS",
                                  "60101@1@601@6101@0@0@COLETOR01@TARVOS"}));
  // Read again, the pallet is named by its label.
  const std::string m = motivo(ler("p601"));
  // The lowercase "p601" is taken as the same pallet, and the message names it "P601", so the
  // label is upper-cased before use.
  EXPECT_EQ(m.rfind("Etiqueta (P601) ja foi lida no inventário 61 na data ", 0), 0u) << m;
  EXPECT_EQ(contagens().size(), 3u);
}

// Every refusal of an ordinary read: its exact message, no count row and no
// count release left, and an occurrence only where the box was identified
// and its product belongs to the inventory.
TEST_F(EstoqueInventario, RefusedReadsLeaveOnlyTheirOccurrence) {
  // This 44-layout label is 6 + 23 + 10 + 2 = 41 characters. The case below cuts it to 40 and pads
  // it with four blanks, so it is 44 as sent but too short once trimmed.
  std::string c44 = "600061" + std::string(23, '0') + "6000000012" + "01";
  struct Caso {
    const char* id;
    const char* seed;
    std::int64_t inventario;
    std::string codbar;
    std::string mensagem;
    std::string ocorrencia;  // "box|product line", empty when none is left
  };
  // Cases run in order on one database, and seeds are not undone, so each seed stays for every
  // later case. The count-2 release of inventory 64 comes last, after C3 has read inventory 64 in
  // count 1. Inventory 61 keeps C13's base date for the cases after it.
  const std::vector<Caso> casos = {
      {"D1 unknown inventory", "", 99, caixa(1), "Informe um Inventário para iniciar a contagem!",
       ""},
      {"C1 pending", "", 62, caixa(1),
       "É necessário \"INICIAR\" a contagem deste Inventário!\rAcesse o cadastro de Inventário e "
       "inicie o processo!",
       ""},
      {"C2 finished", "", 63, caixa(1),
       "Inventário \"FINALIZADO\"!\rSerá necessário criar outro inventário pois esse já foi "
       "finalizado!",
       ""},
      {"C3 box label in the first pallet count", "", 64, caixa(1),
       "A Etiqueta informada deve ser uma etiqueta de pallet. Por Favor Verifique!", ""},
      {"C4 no layout for the length", "", 61, "0123456789",
       "Problemas ao pegar o n° da etiqueta do Código de barras de 10 posições!", ""},
      {"C4 label too short once trimmed", "", 61, c44.substr(0, 40) + "    ",
       "Problemas ao pegar o n° da etiqueta do Código de barras de 44 posições!", ""},
      {"C5 pallet labels not allowed", "", 70, "P601",
       "Etiqueta Inválida! Não é possível ler etiqueta de pallet no processo de inventário. ", ""},
      {"C7 unknown box", "", 61, caixa(999), "Etiqueta (6000000999) não encontrada na Produção!",
       ""},
      {"C7 layout without a box number", "", 61, "0123456789012345",
       "Etiqueta () não encontrada na Produção!", ""},
      {"C8 not released", "", 61, caixa(5),
       "Operação não permitida! Etiqueta não liberada para o estoque! A OP 6 não foi finalizada",
       "6000000005|6101"},
      {"C10 shipped", "", 61, caixa(3), "Etiqueta (6000000003) está expedida!", "6000000003|6101"},
      {"C10 loaded on an order", "", 61, caixa(10), "Etiqueta (6000000010) está expedida!",
       "6000000010|6101"},
      {"C11 cancelled", "", 61, caixa(4), "Etiqueta (6000000004) está cancelada!",
       "6000000004|6101"},
      {"C12 other warehouse", "", 61, caixa(6),
       "Operação não permitida! Esta caixa não pertence ao almoxarifado da contagem 60 - Estoque "
       "Central. Verifique!",
       "6000000006|6101"},
      {"C13 produced after the base date",
       "UPDATE zenda_pcp.inventario SET DATA_BASE_ESTOQUE = TO_DATE('10/12/2026 18:00', "
       "'DD/MM/YYYY HH24:MI') WHERE ID_INVENTARIO = 61",
       61, caixa(8),
       "Operação não permitida! Não é permitido ler etiquetas produzidas após a Data Base do "
       "Estoque! \r\nData Base: 10/12/2026 18:00:00 - Produção: 01/12/2099 08:30:00",
       "6000000008|6101"},
      {"C14 shipped not invoiced, type R", "", 66, caixa(3),
       "Etiqueta (6000000003) não permitida! A Mesma foi expedida porém o Faturamento Saída ainda "
       "não foi realizado!Verifique!",
       "6000000003|6601"},
      {"C15 in stock, type R", "", 66, caixa(1), "Etiqueta (6000000001) já esta no estoque!",
       "6000000001|6601"},
      {"C16 product not in the inventory", "", 61, caixa(7),
       "Produto (600064 - Patinho) não encontrado nos itens do Inventário!", ""},
      {"A1 address not in the inventory", "", 65, caixa(11),
       "Antenção! A etiqueta lida encontra-se no endereço 6003 - Rack 60-03, que não foi "
       "adicionado no inventário! Verifique",
       "6000000011|6501"},
      {"A2 box without address", "", 65, caixa(13), "Pallet não esta endereçado!",
       "6000000013|6501"},
      {"pallet number not a number", "", 61, "P60x", "'60x' is not a valid integer value", ""},
      {"C6 pallet label from count 2",
       "INSERT INTO zenda_pcp.controle_contagem_inventario (ID_CONTROLE_CONTAGEM_INVENTARI, "
       "ID_INVENTARIO, NUMERO_CONTAGEM_LIBERADA) VALUES (9002, 64, 2)",
       64, "P601",
       "Etiqueta Inválida! para a contagem Nº 2 Não é possível ler etiqueta de pallet no processo "
       "de inventário. Por Favor Verifique!",
       ""},
  };
  // Occurrences are never cleared between cases, so the expected list grows and each case compares
  // the whole table.
  Strings esperadas;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    // An empty seed string has a terminating null as its first character and is skipped.
    if (*c.seed) sql(c.seed);
    recusada(ler(c.codbar, c.inventario), c.mensagem);
    if (!c.ocorrencia.empty())
      esperadas.push_back(c.ocorrencia + "|0|0|COLETOR01|TARVOS|0|" + c.mensagem);
    EXPECT_EQ(ocorrencias(), esperadas);
    EXPECT_EQ(contagens(), Strings{});
    // Tests insert their own releases with ids of 9000 and above, so this counts only releases a
    // refused read might have created.
    EXPECT_EQ(read("SELECT COUNT(*) FROM zenda_pcp.controle_contagem_inventario WHERE "
                   "ID_CONTROLE_CONTAGEM_INVENTARI < 9000"),
              Strings{"0"});
  }
}

TEST_F(EstoqueInventario, PalletLabelRefusedAtItsThirdBoxKeepsNoBox) {
  // The third box of pallet 602 is cancelled, so the whole pallet read fails. The first two boxes
  // are not kept, no count is released, and a single occurrence names the pallet label.
  recusada(ler("P602"), "Etiqueta (6000000203) está cancelada!");
  EXPECT_EQ(contagens(), Strings{});
  EXPECT_EQ(liberacoes(), Strings{});
  EXPECT_EQ(ocorrencias(),
            Strings{"P602|6101|0|0|COLETOR01|TARVOS|0|Etiqueta (6000000203) está cancelada!"});
}

TEST_F(EstoqueInventario, OperationTypesAndTheirBoxes) {
  // "I": a cancelled box is counted and taken back into stock.
  aceita(ler(caixa(4), 67));
  // In an "I" inventory (67), counting cancelled box 60004 clears its CANCELADO flag.
  EXPECT_EQ(read("SELECT CANCELADO FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = 60004"),
            Strings{"0"});
  // "R": a shipped and invoiced box is counted.
  aceita(ler(caixa(9), 66));
  // By address: the box's product gets its line, the row the box's address.
  aceita(ler(caixa(2), 65));
  // Inventory 65 counts by address and had no line for product 62; the read creates exactly one.
  EXPECT_EQ(read("SELECT COUNT(*) FROM zenda_pcp.inventario_produto WHERE ID_INVENTARIO = 65 AND "
                 "SEQUENCIAL_PRODUTO = 62"),
            Strings{"1"});
  const Strings rows = contagens();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "60004@1@0@6701@0@0@COLETOR01@TARVOS");
  EXPECT_EQ(rows[1], "60009@1@0@6601@0@0@COLETOR01@TARVOS");
  // The new product line's id is generated, so only the lot, count and pallet prefix and the
  // address 6002 after it are checked.
  EXPECT_EQ(rows[2].rfind("60002@1@0@", 0), 0u) << rows[2];
  EXPECT_NE(rows[2].find("@6002@0@COLETOR01"), std::string::npos) << rows[2];
}

TEST_F(EstoqueInventario, PlantCodeFollowsTheBoxNumberIn44CharacterLabels) {
  // 6 + 23 + 10 + 2 + 3 = 44 characters, with the box number at characters 30 to 39.
  const std::string c44 = "600061" + std::string(23, '0') + "6000000012" + "01" + "123";
  ASSERT_EQ(c44.size(), 44u);
  // The layout's length is the code as sent; blanks around it are trimmed.
  aceita(ler(" " + c44.substr(0, 43)));
  EXPECT_EQ(contagens(), Strings{"60012@1@0@6101@0@0@COLETOR01@TARVOS"});
}

TEST_F(EstoqueInventario, InventoryEditAndRefusedReadInOneCallLeaveNeither) {
  const frame::Table inventarios = table("GetInventario/61", "tInventario");
  // The row of inventory 61, as fetched, gets a new end date and operation type.
  const frame::Table edicao =
      edited(inventarios, "tInventario", "ID_INVENTARIO", 61,
             {{"DATA_FIM_CONTAGEM", db::Value(db::DateTime::from_parts(2026, 12, 20))},
              {"TIPO_OPERACAO", db::Value("R")}});
  recusada(
      apply({{"tInventario", edicao}, {"tInventarioCodBar", leitura("CONTAGEM", 61, caixa(4))}}),
      "Etiqueta (6000000004) está cancelada!");
  // The edit posted together with the refused read is not stored: the end date stays null ('a').
  // Yet the read's occurrence is still written.
  EXPECT_EQ(read("SELECT NVL2(DATA_FIM_CONTAGEM, 'f', 'a') FROM zenda_pcp.inventario WHERE "
                 "ID_INVENTARIO = 61"),
            Strings{"a"});
  EXPECT_EQ(ocorrencias().size(), 1u);
  // On its own the edit stores the inventory's dates and situation only.
  aceita(apply({{"tInventario", edicao}}));
  EXPECT_EQ(read("SELECT TO_CHAR(DATA_FIM_CONTAGEM, 'DD/MM/YYYY') || '@' || TIPO_OPERACAO FROM "
                 "zenda_pcp.inventario WHERE ID_INVENTARIO = 61"),
            Strings{"20/12/2026@N"});
  EXPECT_EQ(read("SELECT TIPO_OPERACAO FROM zenda_pcp.operacao_inventario WHERE "
                 "CODIGO_OPERACAO = 61"),
            Strings{"N"});
}

TEST_F(EstoqueInventario, ReadsOfOneSetArePostedInOrder) {
  frame::Table duas = leitura("CONTAGEM", 61, caixa(1));
  duas.rows.push_back(leitura("CONTAGEM", 61, caixa(2)).rows.front());
  // changes lists the row indexes in posting order, so box 2 is posted before box 1 and gets the
  // lower count-row id.
  duas.changes = {1, 0};
  aceita(apply({{"tInventarioCodBar", duas}}));
  EXPECT_EQ(contagens(), (Strings{"60002@1@0@6102@0@0@COLETOR01@TARVOS",
                                  "60001@1@0@6101@0@0@COLETOR01@TARVOS"}));
  // Other processes and empty codes post nothing.
  aceita(apply({{"tInventarioCodBar", leitura("OUTRO", 61, caixa(3))}}));
  // An empty code is accepted with nothing written, even for the unknown inventory 99.
  aceita(ler("", 99));
  EXPECT_EQ(contagens().size(), 2u);
  // An inventory or pallet the terminal filled with text that is no number.
  frame::Table texto = leitura("CONTAGEM", 61, caixa(3));
  texto.fields[1].type = db::DataType::Text;
  // Field 1 is ID_INVENTARIO. Retyped as text, its value fails integer conversion, and that error
  // message is the refusal.
  texto.rows[0].current[1] = db::Value("6x");
  recusada(apply({{"tInventarioCodBar", texto}}), "'6x' is not a valid integer value");
  texto = leitura("ENDERECAMENTO PALLET", 68, caixa(101));
  texto.fields[10].type = db::DataType::Text;
  // Field 10 is ID_PALLET; here it fails the same way in the ENDERECAMENTO PALLET process.
  texto.rows[0].current[10] = db::Value("P601");
  recusada(apply({{"tInventarioCodBar", texto}}), "'P601' is not a valid integer value");
}

TEST_F(EstoqueInventario, TwoTerminalsReadingOneBoxGetOneCountRow) {
  // The second terminal is another client logged in as the same user.
  auto outro = server.client(test_support::kTestUser, test_support::kTestPassword);
  const std::string corpo =
      frame::delta_list_to_json({{"tInventarioCodBar", leitura("CONTAGEM", 61, caixa(1))}}, 1)
          .dump();
  int aceitas = 0;
  // After the first round the box is already counted, so rounds 2 and 3 should refuse both posts.
  // The totals prove that no pair of concurrent posts ever counted the box twice.
  for (int rodada = 0; rodada < 3; ++rodada) {
    int a = 0, b = 0;
    std::thread t1([&] {
      auto r =
          client->Post("/datasnap/rest/TEstoque/%22ApplyChanges%22", corpo, "application/json");
      // -1 marks a post that got no response, and it fails the status checks below.
      a = r ? r->status : -1;
    });
    std::thread t2([&] {
      auto r = outro->Post("/datasnap/rest/TEstoque/%22ApplyChanges%22", corpo, "application/json");
      b = r ? r->status : -1;
    });
    t1.join();
    t2.join();
    EXPECT_TRUE(a == 200 || a == 500) << a;
    EXPECT_TRUE(b == 200 || b == 500) << b;
    aceitas += (a == 200) + (b == 200);
  }
  // Exactly one 200 over six posts, and exactly one count row.
  EXPECT_EQ(aceitas, 1);
  EXPECT_EQ(contagens().size(), 1u);
}

TEST_F(EstoqueInventario, PalletCountWritesThePalletAndEveryBox) {
  aceita(apply({{"tInventarioCodBar", leitura("CONTAGEM PALLET", 65, "P601", 601, 3, 63.5)}}));
  // Inventory 65 gets one pallet row at address 6501 in count 1, with the posted volume 3 and
  // weight 63.5, shown with a decimal comma. No production date is stored.
  EXPECT_EQ(read("SELECT ID_INVENTARIO_ENDERECO || '@' || NUMERO_CONTAGEM || '@' || ID_PALLET || "
                 "'@' || VOLUME || '@' || PESO || '@' || NVL2(DATA_PRODUCAO, 'd', '-') FROM "
                 "zenda_pcp.inventario_contagem_pallet"),
            Strings{"6501@1@601@3@63,5@-"});
  const Strings rows = contagens();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) EXPECT_NE(row.find("@1@601@6501@6001@"), std::string::npos) << row;
  // The same pallet at the same address and count: refused, nothing written.
  recusada(apply({{"tInventarioCodBar", leitura("CONTAGEM PALLET", 65, "P601", 601, 3, 63.5)}}),
           "Pallet 601 já informado para o inventário 65 endereço R60-01 - Rack 60-01. Por Favor "
           "Verifique!");
  EXPECT_EQ(contagens().size(), 3u);
  // The duplicate-pallet refusal leaves no occurrence.
  EXPECT_EQ(ocorrencias(), Strings{});
}

TEST_F(EstoqueInventario, RefusedPalletCountKeepsOnlyItsOccurrence) {
  recusada(apply({{"tInventarioCodBar", leitura("CONTAGEM PALLET", 65, "P602", 602, 3, 60)}}),
           "Etiqueta (6000000203) está cancelada!");
  EXPECT_EQ(contagens(), Strings{});
  EXPECT_EQ(read("SELECT COUNT(*) FROM zenda_pcp.inventario_contagem_pallet"), Strings{"0"});
  const Strings o = ocorrencias();
  ASSERT_EQ(o.size(), 1u);
  // A refused pallet count leaves its occurrence under the pallet label with count 1, not the 0 of
  // ordinary reads.
  EXPECT_EQ(o[0].rfind("P602|6501|1|", 0), 0u) << o[0];
  EXPECT_NE(o[0].find("|COLETOR01|TARVOS|0|Etiqueta (6000000203) está cancelada!"),
            std::string::npos)
      << o[0];
  // Unknown inventory and a pallet nowhere in the inventory.
  recusada(apply({{"tInventarioCodBar", leitura("CONTAGEM PALLET", 99, "P601", 601)}}),
           "Informe um Inventário para iniciar a contagem!");
  // Pallet 605 has no boxes to count.
  recusada(apply({{"tInventarioCodBar", leitura("CONTAGEM PALLET", 65, "P605", 605)}}),
           "Não encontrada Caixas para o pallet ( P605 ). Por Favor Verifique!");
  // The lots of pallet 604 are moved to address 6003, away from the counting address.
  sql("UPDATE zenda_pcp.lote_entrada SET ID_ENDERECO_ALMOXARIFADO = 6003 WHERE ID_PALLET = 604");
  recusada(apply({{"tInventarioCodBar", leitura("CONTAGEM PALLET", 65, "P604", 604)}}),
           "Etiqueta não localizada no endereço de Contagem! O Pallet está endereçado em Rack "
           "60-03. Por Favor Verifique!");
  // Neither the unknown inventory, nor the empty pallet, nor the misplaced pallet added an
  // occurrence.
  EXPECT_EQ(ocorrencias().size(), 1u);
}

TEST_F(EstoqueInventario, BoxReadsFillThePalletCountAtTheCountingAddress) {
  auto caixa_no_pallet = [&](int n, std::int64_t pallet) {
    // An ENDERECAMENTO PALLET read in inventory 68 counts one box and names its pallet.
    return apply({{"tInventarioCodBar", leitura("ENDERECAMENTO PALLET", 68, caixa(n), pallet)}});
  };
  aceita(caixa_no_pallet(101, 601));
  aceita(caixa_no_pallet(102, 601));
  // Box reads create a single pallet row at address 6801 with volume 0 and weight 0; the posted
  // quantity and weight are both 0 here.
  EXPECT_EQ(read("SELECT ID_INVENTARIO_ENDERECO || '@' || VOLUME || '@' || PESO FROM "
                 "zenda_pcp.inventario_contagem_pallet"),
            Strings{"6801@0@0"});
  const Strings rows = contagens();
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) EXPECT_NE(row.find("@1@601@6802@6001@"), std::string::npos) << row;
  // A box counts once per count however it is read.
  const std::string m = motivo(caixa_no_pallet(101, 601));
  EXPECT_EQ(m.rfind("Etiqueta (6000000101) ja foi lida no inventário 68 na data ", 0), 0u) << m;
  // Box 1 exists but is not on pallet 601, so the message names the pallet.
  recusada(caixa_no_pallet(1, 601),
           "Etiqueta (6000000001) não encontrada na Produção para o Pallet 601. Por Favor "
           "Verifique!");
  EXPECT_EQ(contagens().size(), 2u);
  // Neither refusal in this process left an occurrence.
  EXPECT_EQ(ocorrencias(), Strings{});
}

TEST_F(EstoqueInventario, PalletPreReadAnswersThePalletAndReleasesCountOne) {
  // The path carries the inventory 65, count 1 and the pallet label.
  const frame::Table t = table("getBuscaProdutoPallet/65/1/P601", "tBuscaProdutoPallet");
  ASSERT_EQ(t.rows.size(), 1u);
  auto col = [&](const char* f) {
    return t.rows[0].current[static_cast<std::size_t>(t.field_index(f))];
  };
  EXPECT_EQ(col("CODIGO_PRODUTO").as_text(), "600061");
  EXPECT_EQ(col("DESCRICAO").as_text(), "600061 - Contrafilé");
  // CODBAR answers the pallet number without its "P".
  EXPECT_EQ(col("CODBAR").as_text(), "601");
  EXPECT_TRUE(col("DATA_PRODUCAO").is_datetime());
  EXPECT_TRUE(col("DATA_PRODUCAO").datetime().is_midnight());
  // The pre-read alone releases count 1 of inventory 65.
  EXPECT_EQ(liberacoes(), Strings{"65@1@TARVOS"});
  // A mixed pallet: no code, "MISTO".
  sql("UPDATE zenda_pcp.lote_entrada SET SEQUENCIAL_PRODUTO = 62 WHERE ID_LOTE_ENTRADA = 60103");
  const frame::Table misto = table("getBuscaProdutoPallet/65/1/P601", "tBuscaProdutoPallet");
  // The mixed pallet answers two rows; the first has a null code and "MISTO" in its second column.
  ASSERT_EQ(misto.rows.size(), 2u);
  EXPECT_EQ(misto.rows[0].current[1].as_text(), "MISTO");
  EXPECT_TRUE(misto.rows[0].current[0].is_null());
}

// Totals per product of counts 1 and 2: loose boxes, a pallet counted whole
// in count 1 and box by box in count 2.
TEST_F(EstoqueInventario, CountTotalsPerProduct) {
  // Pallet 601 at address 6501 has a pallet row for each count: 9101 in count 1 with volume 3 and
  // weight 63, and 9102 in count 2 with zeros.
  sql("INSERT INTO zenda_pcp.inventario_contagem_pallet (ID_INVENTARIO_CONTAGEM_PALLET, "
      "ID_INVENTARIO_ENDERECO, NUMERO_CONTAGEM, ID_PALLET, VOLUME, PESO) VALUES (9101, 6501, 1, "
      "601, 3, 63);"
      "INSERT INTO zenda_pcp.inventario_contagem_pallet (ID_INVENTARIO_CONTAGEM_PALLET, "
      "ID_INVENTARIO_ENDERECO, NUMERO_CONTAGEM, ID_PALLET, VOLUME, PESO) VALUES (9102, 6501, 2, "
      "601, 0, 0);");
  // Each of the three boxes gets a row in both counts. For example, count 2, i = 1 gives id 9221,
  // lot 60102 and pallet count 9102.
  for (int i = 0; i < 3; ++i)
    for (int contagem = 1; contagem <= 2; ++contagem)
      sql("INSERT INTO zenda_pcp.inventario_contagem (ID_INVENTARIO_CONTAGEM, "
          "ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA, DATA_CRIACAO, MAQUINA_CRIACAO, ID_PALLET, "
          "ID_INVENTARIO_CONTAGEM_PALLET, NUMERO_CONTAGEM) VALUES (" +
          std::to_string(9200 + contagem * 10 + i) + ", 6501, " + std::to_string(60101 + i) +
          ", SYSDATE, 'COLETOR02', 601, " + std::to_string(9100 + contagem) + ", " +
          std::to_string(contagem) + ")");
  // One loose box, lot 60001, is counted in count 1 from COLETOR01.
  sql("INSERT INTO zenda_pcp.inventario_contagem (ID_INVENTARIO_CONTAGEM, ID_INVENTARIO_PRODUTO, "
      "ID_LOTE_ENTRADA, DATA_CRIACAO, MAQUINA_CRIACAO, NUMERO_CONTAGEM) VALUES (9300, 6501, "
      "60001, SYSDATE, 'COLETOR01', 1)");
  auto linhas = [&](const std::string& path, const std::string& name) {
    const frame::Table t = table(path, name);
    Strings out;
    for (const auto& row : t.rows) {
      std::string line;
      // Nulls print as "null", and every value ends with '|'.
      for (const auto& v : row.current) line += (v.is_null() ? "null" : v.as_text()) + "|";
      out.push_back(line);
    }
    // Rows are sorted so the checks do not depend on the order the server returns.
    std::sort(out.begin(), out.end());
    return out;
  };
  // "T" asks for every product in count 1.
  EXPECT_EQ(linhas("GetInventarioResumoProduto/65/T/1", "tInventarioResumoProduto"),
            (Strings{"0|10,50|600061|Contrafilé|U|G|0|10,50|",
                     "1|63,00|600061|Contrafilé|U|G|1|63,00|"}));
  EXPECT_EQ(
      linhas("GetInventarioResumoProduto/65/600061/2", "tInventarioResumoProduto"),
      (Strings{"6|20,00|600061|Contrafilé|U|G|6|20,00|", "6|21,00|600061|Contrafilé|U|G|6|21,00|",
               "6|22,00|600061|Contrafilé|U|G|6|22,00|"}));
  // No product line of 600062 has counts, so nothing is answered.
  EXPECT_EQ(linhas("GetInventarioResumoProduto/65/600062/1", "tInventarioResumoProduto"),
            Strings{});
  // This asks for count 1 restricted to reads from the COLETOR01 machine.
  EXPECT_EQ(linhas("GetInventarioResumoProdutoContagem/65/T/1/COLETOR01",
                   "tInventarioResumoProdutoContagem"),
            Strings{"600061|Contrafilé|U|G|1|10,50|4|73,50|1|10.5|4|73.5|"});
  const frame::Table ultima = table("GetUltimaEtiquetaInventario/65/", "tUltimaEtiquetaInventario");
  // All seven count rows inserted above come back, and the first is box 6000000001.
  ASSERT_EQ(ultima.rows.size(), 7u);
  EXPECT_EQ(ultima.rows[0].current[0].as_text(), "6000000001");
}

}  // namespace
