// Chamber and weighing change sets over HTTP, built as the terminals build
// them from the tables they read, and the cold-loss report of the day; the
// database is read back after each list.
#include <map>

#include "services/slaughter/abate_test_fixture.h"

namespace {

using abate_test::AbateTest;
using Values = std::map<std::string, db::Value>;

// One chamber with capacity 120, address 11 on it, and today's slaughter record 20 stored at that
// address; the first test's entry and exit use record 20 and address 11.
const char* const kChamber = R"SQL(
INSERT INTO zenda_mat.camara (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, CAPACIDADE, TIPO_CAMARA) VALUES (1, '001', 'Câmara 01', 120, 'C');
INSERT INTO zenda_mat.endereco_almoxarifado (ID_ENDERECO_ALMOXARIFADO, ID_CAMARA, DESCRICAO) VALUES (11, 1, 'Trilho 11');
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, SEXO, ID_ESPECIE, CODIGO_EMPRESA, ID_ENDERECO_ALMOXARIFADO) VALUES (20, TRUNC(SYSDATE), 101, 1, '201', 'M', 1, 1, 11)
)SQL";

// Yesterday's halves re-weighed today (and one yesterday, one on line 2).
// Slaughter weights: carcass 30 120.5 / 118.25, 31 0 / 110, 33 - / 1500.
const char* const kWeighings = R"SQL(
UPDATE zenda_pec.especie_gado SET SEQUENCIAL_PRODUTO = 900 WHERE ID_ESPECIE_GADO = 1;
INSERT INTO zenda_ven.produto (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (900, '1001', 'Meia carcaça');
INSERT INTO zenda_pec.carcaca_pesagem (ID_CARCACA_PESAGEM, ID_ESPECIE_GADO, PESO1, PESO2, TARA) VALUES (930, 1, 120.5, 118.25, 2.5);
INSERT INTO zenda_pec.carcaca_pesagem (ID_CARCACA_PESAGEM, ID_ESPECIE_GADO, PESO1, PESO2) VALUES (931, 1, 0, 110);
INSERT INTO zenda_pec.carcaca_pesagem (ID_CARCACA_PESAGEM, ID_ESPECIE_GADO, PESO1, PESO2) VALUES (933, 1, NULL, 1500);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, ID_ESPECIE, CODIGO_EMPRESA, ID_CARCACA_PESAGEM) VALUES (30, TRUNC(SYSDATE) - 1, 301, 1, 1, 1, 930);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, ID_ESPECIE, CODIGO_EMPRESA, ID_CARCACA_PESAGEM) VALUES (31, TRUNC(SYSDATE) - 1, 302, 2, 1, 1, 931);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, ID_ESPECIE, CODIGO_EMPRESA, ID_CARCACA_PESAGEM) VALUES (33, TRUNC(SYSDATE) - 1, 303, 1, 1, 1, 933);
INSERT INTO zenda_pcp.quebra_peso_abate (ID_QUEBRA_PESO_ABATE, ID_LINHA_PRODUCAO, DATA_ABATE, ID_REGISTRO_ABATE, BANDA, PESO, TARA, USUARIO, DATA_PESAGEM, ETIQUETA_LIDA) VALUES (701, 1, TRUNC(SYSDATE) - 1, 30, 1, 118.2, 2.5, 'OPERADOR', TRUNC(SYSDATE) + 1 / 24, 'R0000000000030A1');
INSERT INTO zenda_pcp.quebra_peso_abate (ID_QUEBRA_PESO_ABATE, ID_LINHA_PRODUCAO, DATA_ABATE, ID_REGISTRO_ABATE, BANDA, PESO, TARA, USUARIO, DATA_PESAGEM, ETIQUETA_LIDA) VALUES (702, 1, TRUNC(SYSDATE) - 1, 30, 1, 117.9, 2.5, 'TARVOS', TRUNC(SYSDATE) + 2 / 24, 'R0000000000030A2');
INSERT INTO zenda_pcp.quebra_peso_abate (ID_QUEBRA_PESO_ABATE, ID_LINHA_PRODUCAO, DATA_ABATE, ID_REGISTRO_ABATE, BANDA, PESO, TARA, USUARIO, DATA_PESAGEM, ETIQUETA_LIDA) VALUES (703, 1, TRUNC(SYSDATE) - 1, 30, 2, 116, 2.5, 'TARVOS', TRUNC(SYSDATE) + 3 / 24, 'R0000000000030B1');
INSERT INTO zenda_pcp.quebra_peso_abate (ID_QUEBRA_PESO_ABATE, ID_LINHA_PRODUCAO, DATA_ABATE, ID_REGISTRO_ABATE, BANDA, PESO, TARA, USUARIO, DATA_PESAGEM, ETIQUETA_LIDA) VALUES (704, 1, TRUNC(SYSDATE) - 1, 31, 1, 100, 2.5, 'TARVOS', TRUNC(SYSDATE) + 4 / 24, 'R0000000000031A1');
INSERT INTO zenda_pcp.quebra_peso_abate (ID_QUEBRA_PESO_ABATE, ID_LINHA_PRODUCAO, DATA_ABATE, ID_REGISTRO_ABATE, BANDA, PESO, TARA, USUARIO, DATA_PESAGEM, ETIQUETA_LIDA) VALUES (705, 1, TRUNC(SYSDATE) - 1, 33, 2, 1234.5, NULL, 'TARVOS', TRUNC(SYSDATE) + 5 / 24, 'R0000000000033B1');
INSERT INTO zenda_pcp.quebra_peso_abate (ID_QUEBRA_PESO_ABATE, ID_LINHA_PRODUCAO, DATA_ABATE, ID_REGISTRO_ABATE, BANDA, PESO, USUARIO, DATA_PESAGEM) VALUES (706, 1, TRUNC(SYSDATE) - 1, 30, 2, 117, 'TARVOS', TRUNC(SYSDATE) - 0.5);
INSERT INTO zenda_pcp.quebra_peso_abate (ID_QUEBRA_PESO_ABATE, ID_LINHA_PRODUCAO, DATA_ABATE, ID_REGISTRO_ABATE, BANDA, PESO, USUARIO, DATA_PESAGEM) VALUES (707, 2, TRUNC(SYSDATE) - 1, 30, 2, 117, 'TARVOS', TRUNC(SYSDATE) + 0.5)
)SQL";

// The constructor seeds both scripts, so every test starts from the same chamber, slaughter
// records and re-weighings.
class ChamberAndWeighing : public AbateTest {
 protected:
  ChamberAndWeighing() {
    sql(kChamber);
    sql(kWeighings);
    const auto p = db::DateTime::now().parts();
    char text[16];
    // "%%2F" prints as "%2F", the encoded slash, so today can go straight into a URL path segment.
    std::snprintf(text, sizeof text, "%02d%%2F%02d%%2F%04d", p.day, p.month, p.year);
    today = text;
  }

  // Each script runs on a connection of its own, opened and dropped within the call.
  void sql(const std::string& script) {
    auto conn = database.connect();
    test_support::run_sql(*conn, script);
  }
  // Each row becomes its columns joined by "|", with null as empty text. So "id|1||" is a row
  // whose last two columns are null.
  std::vector<std::string> rows(const std::string& select) {
    auto conn = database.connect();
    std::vector<std::string> out;
    for (const auto& row : conn->query(select).rows) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i)
        line += (i ? "|" : "") + (row[i].is_null() ? std::string() : row[i].as_text());
      out.push_back(line);
    }
    return out;
  }
  nlohmann::json apply(const frame::TableList& list, int expected_status = 200) {
    // The list is posted as a delta list to the ApplyChanges method, whose name travels with
    // encoded quotes; the status must be expected_status, and the answer body is returned.
    return post("%22ApplyChanges%22", frame::delta_list_to_json(list, 1).dump(), expected_status);
  }
  // Reads the sequence's value through GetSequence as the first column of its first row. The tests
  // draw ids this way before building a list, so rows in one list can refer to each other.
  std::int64_t sequence(const std::string& name) {
    const frame::Table t = table("GetSequence/" + name, "qSequence");
    return t.rows.at(0).current.at(0).as_integer();
  }

  // The fields of a read, with one row: inserted with `values`, or the read's
  // row `index` changed to them (deleted when `values` is empty).
  static frame::Table inserting(frame::Table t, const std::string& name, const Values& values) {
    t.name = name;
    t.rows.clear();
    frame::Row r{frame::RowState::Inserted, std::vector<db::Value>(t.fields.size()), {}};
    for (const auto& [field, value] : values) {
      const int i = t.field_index(field);
      EXPECT_GE(i, 0) << field;
      if (i >= 0) r.current[static_cast<std::size_t>(i)] = value;
    }
    t.rows.push_back(std::move(r));
    t.changes = {0};
    return t;
  }
  static frame::Table changing(frame::Table t, const std::string& name, std::size_t index,
                               const Values& values) {
    t.name = name;
    frame::Row row = t.rows.at(index);
    // The row's values before the change become its original values, so the delta carries the old
    // row beside the new.
    row.original = row.current;
    row.state = values.empty() ? frame::RowState::Deleted : frame::RowState::Modified;
    if (values.empty()) row.current.clear();
    for (const auto& [field, value] : values)
      row.current.at(static_cast<std::size_t>(t.field_index(field))) = value;
    t.rows = {row};
    t.changes = {0};
    return t;
  }

  std::string today;  // dd%2Fmm%2Fyyyy
};

TEST_F(ChamberAndWeighing, APlanItsEntryAndAnExitInOneListThenClosedAndTheEntryDeleted) {
  // Plan and entry ids come from their sequences, and the exit id comes from the label's
  // ID_REGISTRO_SAIDA_NOVO. All three are fixed before the one list that inserts plan, entry and
  // exit together.
  const std::int64_t plan = sequence("zenda_pec.sq_historico_abertura_camara");
  const std::int64_t entry = sequence("zenda_pec.sq_registro_entrada_camara");
  const frame::Table label = table("GetEtiquetaAbate/R0000000000020A1", "qEtiquetaAbate");
  const db::Value exit = label.rows.at(0).current.at(
      static_cast<std::size_t>(label.field_index("ID_REGISTRO_SAIDA_NOVO")));
  ASSERT_TRUE(exit.is_integer());

  const db::Value now(db::DateTime::now());
  const db::Value day(db::DateTime::now().date_only());
  apply({{"tPlanoCamara",
          inserting(table("GetPlanoCamaras/1/disponivel", "qPlanoCamara"), "tPlanoCamara",
                    {{"ID_HISTORICO_ABERTURA_CAMARA", plan},
                     {"ID_LINHA_PRODUCAO", 1},
                     {"ID_CAMARA", 1},
                     {"DATA_ABATE", day},
                     {"MATURACAO", 0},
                     {"HABILITACAO_CAMARA", 2},
                     {"SITUACAO", "Aberta"}})},
         {"tEntradaCamara",
          inserting(table("GetEntradasCamara/0", "qEntradaCamara"), "tEntradaCamara",
                    {{"ID_REGISTRO_ENTRADA_CAMARA", entry},
                     {"ID_HISTORICO_ABERTURA_CAMARA", plan},
                     {"ID_REGISTRO_ABATE", 20},
                     {"ID_ENDERECO_ALMOXARIFADO", 11},
                     {"DATA_ENTRADA", now},
                     {"CODBAR", "R0000000000020A1"},
                     {"NUMERO_LOTE", "9999"}})},
         {"tSaidaCamara", inserting(table("GetSaidasCamara/0", "qSaidaCamara"), "tSaidaCamara",
                                    {{"ID_HIST_ABERTURA_CAMARA_ITEM", exit},
                                     {"ID_HISTORICO_ABERTURA_CAMARA", plan},
                                     {"ID_REGISTRO_ABATE", 20},
                                     {"BANDA", 1},
                                     {"VALOR_PH", 5.75},
                                     {"DATA_SAIDA", now},
                                     {"CODBAR", "R0000000000020A1"},
                                     {"STRING_PH", "5.75"},
                                     {"TEMPERATURA", 6.5}})}});
  const std::string id = std::to_string(plan);
  // Neither the situation nor the eligibility is written by a delta.
  EXPECT_EQ(rows("SELECT ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, ID_DESTINO_ABATE, "
                 "DATA_FECHAMENTO_CAMARA FROM zenda_pec.historico_abertura_camara"),
            std::vector<std::string>{id + "|1||"});
  // The lot read back is "0001", not the "9999" the entry sent.
  EXPECT_EQ(column(table("GetEntradasCamara/" + id, "qEntradaCamara"), "NUMERO_LOTE"),
            std::vector<std::string>{"0001"});
  EXPECT_EQ(column(table("GetSaidasCamara/" + id, "qSaidaCamara"), "VALOR_PH"),
            std::vector<std::string>{"5.75"});
  // Once the half left, its label shows the exit and draws no new id.
  const frame::Table again = table("GetEtiquetaAbate/R0000000000020A1", "qEtiquetaAbate");
  EXPECT_EQ(column(again, "ID_REGISTRO_SAIDA"), std::vector<std::string>{exit.as_text()});
  EXPECT_EQ(column(again, "ID_REGISTRO_SAIDA_NOVO"), std::vector<std::string>{""});

  // Closing the plan and deleting the entry; a changed eligibility is not stored.
  sql("UPDATE zenda_pec.historico_abertura_camara SET ID_DESTINO_ABATE = 2");
  const frame::Table plans = table("GetPlanoCamaras/1/disponivel", "qPlanoCamara");
  ASSERT_EQ(plans.rows.size(), 1u);
  // One list both closes the plan (closing date and temperature) and deletes the plan's only
  // entry.
  apply({{"tPlanoCamara", changing(plans, "tPlanoCamara", 0,
                                   {{"DATA_FECHAMENTO_CAMARA", now},
                                    {"TEMPERATURA_FECHAMENTO", -1.5},
                                    {"HABILITACAO_CAMARA", 1}})},
         {"tEntradaCamara",
          changing(table("GetEntradasCamara/" + id, "qEntradaCamara"), "tEntradaCamara", 0, {})}});
  EXPECT_EQ(rows("SELECT ID_DESTINO_ABATE, TEMPERATURA_FECHAMENTO FROM "
                 "zenda_pec.historico_abertura_camara WHERE DATA_FECHAMENTO_CAMARA IS NOT NULL"),
            std::vector<std::string>{"2|-1.5"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM zenda_pec.registro_entrada_camara"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(column(table("GetPlanoCamaras/1/fechada", "qPlanoCamara"), "SITUACAO"),
            std::vector<std::string>{"Fechada"});

  // A later entry that fails keeps nothing of the earlier ones.
  const auto failed = apply(
      {{"tPlanoCamara",
        inserting(
            plans, "tPlanoCamara",
            {{"ID_HISTORICO_ABERTURA_CAMARA", 900}, {"ID_LINHA_PRODUCAO", 1}, {"ID_CAMARA", 1}})},
       {"tSaidaCamara", inserting(table("GetSaidasCamara/0", "qSaidaCamara"), "tSaidaCamara",
                                  {{"ID_HIST_ABERTURA_CAMARA_ITEM", exit},
                                   {"ID_HISTORICO_ABERTURA_CAMARA", 900}})}},
      500);
  // rfind with position 0 is a prefix test: the error must begin with the native exception name
  // and the Oracle duplicate-key code.
  EXPECT_EQ(failed["error"].get<std::string>().rfind("EOCINativeException ORA-00001", 0), 0u)
      << failed;
  EXPECT_EQ(rows("SELECT COUNT(*) FROM zenda_pec.historico_abertura_camara"),
            std::vector<std::string>{"1"});
}

TEST_F(ChamberAndWeighing, TheDayReportByWeighingDate) {
  const frame::Table report = table("GetQuebraFrioPesagens/1/" + today, "qQuebraFrioPesagens");
  const std::vector<std::string> expected = {
      "0001|#301|A|120.500|118.200 Kg|2.300 Kg|1.91|2.500|120.700|R0000000000030A1",
      "0001|#301|A|120.500|117.900 Kg|2.600 Kg|2.16|2.500|120.400|R0000000000030A2",
      "0001|#301|B|118.250|116.000 Kg|2.250 Kg|1.9|2.500|118.500|R0000000000030B1",
      // A slaughter weight of 0 gives no percentage instead of failing the report.
      "0002|#302|A|0.000|100.000 Kg|-100.000 Kg||2.500|102.500|R0000000000031A1",
      "0001|#303|B|1,500.000|1,234.500 Kg|265.500 Kg|17.7|||R0000000000033B1",
  };
  // Rows are assembled column by column: each field's value is appended to its row with a "|",
  // except the first column, LOTE. The r < got.size() bound keeps a short or long column from
  // overrunning.
  std::vector<std::string> got(report.rows.size());
  for (const char* f : {"LOTE", "SEQUENCIA", "BANDA", "PESO_ABATE", "PESO_ATUAL", "VARIACAO_PESO",
                        "PER_VARIACAO_PESO", "TARA", "PESO_BRUTO_ATUAL", "NUMERO_ETIQUETA"}) {
    const auto values = column(report, f);
    for (std::size_t r = 0; r < values.size() && r < got.size(); ++r)
      got[r] += (got[r].empty() && std::string(f) == "LOTE" ? "" : "|") + values[r];
  }
  EXPECT_EQ(got, expected);
}

TEST_F(ChamberAndWeighing, AReWeighingIsSignedByTheConnectedUser) {
  const frame::Table by_half = table("GetQuebraPesoAbate/30/1", "tQuebraPesoAbate");
  const frame::Table by_label =
      table("GetQuebraPesoEtiqueta/R0000000000030A1", "tQuebraPesoEtiqueta");
  const db::Value now(db::DateTime::now());
  // Two weighings built by this differ only in id and user; the read label R0000000000030A3 and
  // the weight 117.5 are the same.
  auto weighing = [&](int id, const char* user) {
    return Values{{"ID_QUEBRA_PESO_ABATE", id},
                  {"ID_LINHA_PRODUCAO", 1},
                  {"ID_REGISTRO_ABATE", 30},
                  {"BANDA", 1},
                  {"PESO", 117.5},
                  {"USUARIO", user},
                  {"DATA_PESAGEM", now},
                  {"ETIQUETA_LIDA", "R0000000000030A3"}};
  };
  // The seed's 701 and 702 and the three ids the test inserts, so any stored change or insert
  // shows up here.
  const char* const kStored =
      "SELECT ID_QUEBRA_PESO_ABATE, USUARIO, PESO FROM zenda_pcp.quebra_peso_abate "
      "WHERE ID_QUEBRA_PESO_ABATE IN (701, 702, 801, 802, 803) ORDER BY 1";

  // Empty, or the connected user in any case and with blanks: the user's name.
  // The slaughter data travels unchanged beside them and is let through.
  apply({{"tQuebraPesoAbate", inserting(by_half, "tQuebraPesoAbate", weighing(801, ""))},
         {"tQuebraPesoEtiqueta",
          inserting(by_label, "tQuebraPesoEtiqueta", weighing(802, " tarvos "))},
         {"tQuebraFrioAbate", table("GetQuebraFrioAbate/30/1", "tQuebraFrioAbate")}});
  // Changing another field of a row someone else weighed keeps its user.
  apply({{"tQuebraPesoAbate", changing(by_half, "tQuebraPesoAbate", 0, {{"PESO", 118.0}})}});
  // 801 was sent with an empty user and 802 with " tarvos ", yet both are stored as TARVOS. 701,
  // first weighed by OPERADOR, has its new weight 118 but keeps its user.
  const std::vector<std::string> stored = {"701|OPERADOR|118", "702|TARVOS|117.9",
                                           "801|TARVOS|117.5", "802|TARVOS|117.5"};
  EXPECT_EQ(rows(kStored), stored);

  // Another name, inserted or changed, stores nothing of the list.
  struct Case {
    const char* what;
    frame::Table table;
    const char* name;
  };
  // Each case is sent beside a valid weight change of row 1 (702 to 1.0), so the unchanged kStored
  // also proves that change was rolled back.
  const Case cases[] = {
      {"inserted", inserting(by_half, "tQuebraPesoAbate", weighing(803, "OUTRO")), "OUTRO"},
      {"changed by label", changing(by_label, "tQuebraPesoEtiqueta", 0, {{"USUARIO", "TARVOS2"}}),
       "TARVOS2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto refused =
        apply({{"tQuebraPesoAbate", changing(by_half, "tQuebraPesoAbate", 1, {{"PESO", 1.0}})},
               {c.table.name, c.table}},
              500);
    // The refusal names the user exactly as the list sent it.
    EXPECT_EQ(refused["error"],
              std::string("Usuário da pesagem (") + c.name + ") difere do usuário conectado");
    EXPECT_EQ(rows(kStored), stored);
  }

  // The slaughter data is never written back.
  const frame::Table frio = table("GetQuebraFrioAbate/30/1", "tQuebraFrioAbate");
  // The insert of 803 with an empty user is valid on its own; it is refused only because the same
  // list changes tQuebraFrioAbate, and kStored shows it was not kept.
  const auto refused =
      apply({{"tQuebraPesoAbate", inserting(by_half, "tQuebraPesoAbate", weighing(803, ""))},
             {"tQuebraFrioAbate", changing(frio, "tQuebraFrioAbate", 0, {{"PESO_ABATE", 99.0}})}},
            500);
  EXPECT_EQ(refused["error"], "ApplyChanges: tQuebraFrioAbate não aceita alterações");
  EXPECT_EQ(rows(kStored), stored);
}

}  // namespace
