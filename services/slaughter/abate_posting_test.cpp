// Carcass posting over HTTP: delta lists built as a terminal builds them from
// the records it read, and the anomalies the server records for them.
#include <map>

#include "services/slaughter/abate_test_fixture.h"

namespace {

using abate_test::AbateTest;
using Strings = std::vector<std::string>;

// Destination 2 (the lots' "UE") is closed to every motive the checks record
// and requires the chronology window 0 to 30 months.
const char* const kRules = R"SQL(
UPDATE zenda_pec.destino_abate SET EXIGENCIA_CRONOLOGIA = 1, MOTIVO_DESCLASS_CRONOLOGIA = 'UE-IDADE', MES_MININO_CRONOLOGIA = 0, MES_MAXIMO_CRONOLOGIA = 30 WHERE ID_DESTINO_ABATE = 2;
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, ATIVO) VALUES ('B#D.I.A.', 'Sem DIA', 1);
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, ATIVO) VALUES ('S#D.I.A.', 'Sexo', 1);
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, ATIVO) VALUES ('I#D.I.A.', 'Idade', 1);
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, ATIVO) VALUES ('R#D.I.A.', 'Raça', 1);
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, ATIVO) VALUES ('S#RECEB', 'Recebimento', 1);
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, ATIVO) VALUES ('SB', 'Sem brinco', 1);
INSERT INTO zenda_pec.motivo_desclassificacao (SIGLA, DESCRICAO, ATIVO) VALUES ('UE-IDADE', 'Cronologia UE', 1);
INSERT INTO zenda_pec.destino_abate_motivo (ID_DESTINO_ABATE, SIGLA_MOTIVO, DESCLASSIFICA) VALUES (2, 'B#D.I.A.', 1);
INSERT INTO zenda_pec.destino_abate_motivo (ID_DESTINO_ABATE, SIGLA_MOTIVO, DESCLASSIFICA) VALUES (2, 'S#D.I.A.', 1);
INSERT INTO zenda_pec.destino_abate_motivo (ID_DESTINO_ABATE, SIGLA_MOTIVO, DESCLASSIFICA) VALUES (2, 'I#D.I.A.', 1);
INSERT INTO zenda_pec.destino_abate_motivo (ID_DESTINO_ABATE, SIGLA_MOTIVO, DESCLASSIFICA) VALUES (2, 'R#D.I.A.', 1);
INSERT INTO zenda_pec.destino_abate_motivo (ID_DESTINO_ABATE, SIGLA_MOTIVO, DESCLASSIFICA) VALUES (2, 'S#RECEB', 1);
INSERT INTO zenda_pec.destino_abate_motivo (ID_DESTINO_ABATE, SIGLA_MOTIVO, DESCLASSIFICA) VALUES (2, 'SB', 1);
INSERT INTO zenda_pec.destino_abate_motivo (ID_DESTINO_ABATE, SIGLA_MOTIVO, DESCLASSIFICA) VALUES (2, 'UE-IDADE', 1)
)SQL";

class AbatePosting : public AbateTest {
 protected:
  AbatePosting() { sql(kRules); }

  void sql(const std::string& script) {
    auto conn = database.connect();
    test_support::run_sql(*conn, script);
  }

  // The carcass as the terminal read it, edited, as a one-row change set.
  frame::Table edited(const std::string& company, int id,
                      const std::map<std::string, db::Value>& edits) {
    frame::Table day = table("GetMovimentoAbate/" + company + "/25%2F12%2F2026", "tMovimentoAbate");
    frame::Table changes = day;
    changes.name = "tRegistroAbate";
    changes.rows.clear();
    const int id_field = day.field_index("ID_REGISTRO_ABATE");
    for (const auto& row : day.rows) {
      if (row.current[static_cast<std::size_t>(id_field)].as_integer() != id) continue;
      frame::Row r;
      r.state = frame::RowState::Modified;
      r.original = row.current;
      r.current = row.current;
      for (const auto& [field, value] : edits)
        r.current[static_cast<std::size_t>(changes.field_index(field))] = value;
      changes.rows.push_back(std::move(r));
    }
    EXPECT_EQ(changes.rows.size(), 1u) << "carcass " << id;
    changes.changes = {0};
    return changes;
  }

  nlohmann::json apply(const frame::TableList& list, int expected_status = 200) {
    return post("%22ApplyChanges%22", frame::delta_list_to_json(list, 1).dump(), expected_status);
  }

  // "MOTIVO@PONTO" of each anomaly of a carcass.
  Strings anomalies(int id) {
    auto conn = database.connect();
    const auto rs = conn->query(
        "SELECT MOTIVO_DESCLASSIFICACAO || '@' || PONTO_CONTROLE || '@' || BANDA FROM "
        "zenda_pec.historico_anomalia WHERE ID_REGISTRO_ABATE = :ID ORDER BY 1",
        {{"ID", db::Value(id)}});
    Strings out;
    for (const auto& row : rs.rows) out.push_back(row.at(0).as_text());
    return out;
  }
  std::string stored(int id, const std::string& column) {
    auto conn = database.connect();
    const auto rs = conn->query(
        "SELECT " + column + " FROM zenda_pec.registro_abate WHERE ID_REGISTRO_ABATE = :ID",
        {{"ID", db::Value(id)}});
    return rs.rows.at(0).at(0).is_null() ? "" : rs.rows.at(0).at(0).as_text();
  }
};

TEST_F(AbatePosting, FinalPointStoresAndRecordsNothing) {
  apply({{"tRegistroAbate", edited("1", 1,
                                   {{"ULTIMO_PONTO_ATUALIZADO", db::Value("FIN")},
                                    {"NUMERO_BRINCO", db::Value("999")},
                                    {"ID_TIPIFICACAO_CARCACA", db::Value(4)}})}});
  EXPECT_EQ(stored(1, "NUMERO_BRINCO"), "999");
  EXPECT_EQ(stored(1, "ID_TIPIFICACAO_CARCACA"), "4");
  EXPECT_EQ(anomalies(1), Strings{});
}

TEST_F(AbatePosting, GenderNotAllowedForTheAgeStoresNothing) {
  const auto body = apply({{"tRegistroAbate", edited("1", 1,
                                                     {{"ID_ESPECIE", db::Value(10)},
                                                      {"ID_IDADE", db::Value(1)},
                                                      {"NUMERO_BRINCO", db::Value("999")}})}},
                          500);
  EXPECT_EQ(body["error"],
            "Gênero ( 10) não permitido para idade (1), verifique o cadastro de Gênero!");
  EXPECT_EQ(stored(1, "NUMERO_BRINCO"), "105350000001001");
}

TEST_F(AbatePosting, RailPointPlaceholderTags) {
  // Lot 3's permit lists a DIA animal: "NR" is disqualified, "SB" is not judged.
  apply({{"tRegistroAbate", edited("2", 3, {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CAL")}})}});
  EXPECT_EQ(anomalies(3), Strings{"SB@CAL@AB"});
  apply({{"tRegistroAbate", edited("2", 4, {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CAL")}})}});
  EXPECT_EQ(anomalies(4), Strings{});
}

TEST_F(AbatePosting, RailPointTagWithoutDiaAndHeadsReceived) {
  // Lot 1 received two males; carcasses 1 and 7 are its males.
  sql("DELETE FROM zenda_pec.registro_abate WHERE ID_REGISTRO_ABATE = 7");
  apply({{"tRegistroAbate", edited("1", 1,
                                   {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CAL")},
                                    {"NUMERO_BRINCO", db::Value("999")}})}});
  EXPECT_EQ(anomalies(1), Strings{"B#D.I.A.@CAL@AB"});  // 2 < 1 + 1 is false
  sql("INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEXO) VALUES (8, 1, "
      "'M')");
  // Posting again records nothing twice, and now 2 < 2 + 1.
  apply({{"tRegistroAbate", edited("1", 1, {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CAL")}})}});
  EXPECT_EQ(anomalies(1), (Strings{"B#D.I.A.@CAL@AB", "S#RECEB@CAL@AB"}));
}

struct AgeCase {
  int dia_months;
  bool fails;
};

TEST_F(AbatePosting, RailPointDiaChecksWithAgeTolerance) {
  // Company 1: tolerance 2 months; carcass 1 is age class 24 to 36 months.
  for (const AgeCase c : {AgeCase{22, false}, {38, false}, {21, true}, {39, true}}) {
    sql("DELETE FROM zenda_pec.historico_anomalia; UPDATE zenda_pec.dia SET IDADE_MESES = " +
        std::to_string(c.dia_months) + " WHERE ID_DIA = 1");
    apply({{"tRegistroAbate",
            edited("1", 1,
                   {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CAL")}, {"ID_RACA", db::Value(2)}})}});
    EXPECT_EQ(anomalies(1), c.fails ? Strings{"I#D.I.A.@CAL@AB"} : Strings{}) << c.dia_months;
  }
  // Sex and breed differ from the DIA's.
  sql("DELETE FROM zenda_pec.historico_anomalia");
  apply({{"tRegistroAbate", edited("1", 1,
                                   {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CAL")},
                                    {"SEXO", db::Value("F")},
                                    {"ID_RACA", db::Value()}})}});
  EXPECT_EQ(anomalies(1), (Strings{"I#D.I.A.@CAL@AB", "R#D.I.A.@CAL@AB", "S#D.I.A.@CAL@AB"}));
}

TEST_F(AbatePosting, ChronologyPointJudgesTheAgeClassAgainstTheDestinationWindow) {
  // Age class 3 ends at 36 months, past the destination's 30.
  apply({{"tRegistroAbate", edited("1", 1, {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CRO")}})}});
  EXPECT_EQ(anomalies(1), Strings{"UE-IDADE@CRO@AB"});
  // The carcass is judged as stored before this posting: changing the class
  // clears the chronology motives, and the old class records its motive again.
  sql("INSERT INTO zenda_pec.historico_anomalia (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
      "MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE, BANDA) VALUES (900, 1, 'UE-IDADE', NULL, 'A')");
  apply({{"tRegistroAbate",
          edited("1", 1,
                 {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CRO")}, {"ID_IDADE", db::Value(2)}})}});
  EXPECT_EQ(anomalies(1), Strings{"UE-IDADE@CRO@AB"});
  EXPECT_EQ(stored(1, "ID_IDADE"), "2");
}

TEST_F(AbatePosting, AnomalyRecordedByHand) {
  // No motive test: "HEMATOMA" disqualifies nowhere, and the point is the terminal's.
  call("setHistoricoAnomalia/1/HEMATOMA/A/DIF");
  call("setHistoricoAnomalia/1/HEMATOMA/A/DIF");
  EXPECT_EQ(anomalies(1), Strings{"HEMATOMA@DIF@A"});
  // Another half or point is another anomaly; a missing half is recorded once too.
  call("setHistoricoAnomalia/1/HEMATOMA/B/DIF");
  call("setHistoricoAnomalia/1/HEMATOMA//DIF");
  call("setHistoricoAnomalia/1/HEMATOMA//DIF");
  EXPECT_EQ(anomalies(1), (Strings{"HEMATOMA@DIF@", "HEMATOMA@DIF@A", "HEMATOMA@DIF@B"}));

  // The posting's own recording sees the hand-made row and adds none.
  call("setHistoricoAnomalia/3/SB/AB/CAL");
  apply({{"tRegistroAbate", edited("2", 3, {{"ULTIMO_PONTO_ATUALIZADO", db::Value("CAL")}})}});
  EXPECT_EQ(anomalies(3), Strings{"SB@CAL@AB"});

  // A carcass that does not exist is refused by the database.
  for (const char* id : {"999", "null"}) {
    const auto body = call(std::string("setHistoricoAnomalia/") + id + "/HEMATOMA/A/DIF", 500);
    EXPECT_EQ(body["error"].get<std::string>().rfind("ORA-02291: ", 0), 0u) << body;
  }
}

TEST_F(AbatePosting, DeltaListFrame) {
  // A change set the server refuses stops the list before anything is written.
  frame::Table frio;
  frio.name = "tQuebraFrioAbate";
  frio.fields = {frame::Field{.name = "PESO_ABATE", .type = db::DataType::Decimal}};
  frio.rows.push_back({frame::RowState::Modified, {db::Value(100.5)}, {db::Value(101.0)}});
  frio.changes = {0};
  const auto refused =
      apply({{"tRegistroAbate", edited("1", 1, {{"NUMERO_BRINCO", db::Value("999")}})},
             {"tQuebraFrioAbate", frio}},
            500);
  EXPECT_EQ(refused["error"], "ApplyChanges: tQuebraFrioAbate não aceita alterações");
  EXPECT_EQ(stored(1, "NUMERO_BRINCO"), "105350000001001");

  // Names are compared exactly; other names are ignored.
  apply({{"tregistroabate", edited("1", 1, {{"NUMERO_BRINCO", db::Value("999")}})}});
  EXPECT_EQ(stored(1, "NUMERO_BRINCO"), "105350000001001");
  EXPECT_EQ(apply({}), nlohmann::json::parse(R"({"result":[]})"));

  // Occurrences are located by their carcass: with two rows each change fails,
  // every row is reported, and the carcass change before them is undone.
  sql("INSERT INTO zenda_pec.registro_abate_ocorrencia VALUES (1, 1, 5, 'A');"
      "INSERT INTO zenda_pec.registro_abate_ocorrencia VALUES (2, 1, 6, 'B')");
  frame::Table ocorrencias;
  ocorrencias.name = "tRegistroAbateOcorrencia";
  for (const char* f :
       {"ID_REGISTRO_ABATE_OCORRENCIA", "ID_REGISTRO_ABATE", "ID_OCORRENCIA_QUALIDADE"})
    ocorrencias.fields.push_back(frame::Field{.name = f, .type = db::DataType::Integer});
  ocorrencias.fields.push_back(
      frame::Field{.name = "BANDA", .type = db::DataType::Text, .size = 2});
  for (int i = 0; i < 3; ++i) {
    frame::Row r;
    r.state = frame::RowState::Modified;
    r.original = {db::Value(1 + i % 2), db::Value(1), db::Value(5), db::Value("A")};
    r.current = {db::Value(1 + i % 2), db::Value(1), db::Value(7 + i), db::Value("A")};
    ocorrencias.rows.push_back(r);
    ocorrencias.changes.push_back(static_cast<std::size_t>(i));
  }
  const auto failed =
      apply({{"tRegistroAbate", edited("1", 1, {{"NUMERO_BRINCO", db::Value("999")}})},
             {"tRegistroAbateOcorrencia", ocorrencias}},
            500);
  const std::string message = failed["error"];
  std::size_t lines = 0;
  for (std::size_t at = message.find("\r\n"); at != std::string::npos;
       at = message.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 3u) << message;
  EXPECT_EQ(message.rfind("EFDException ", 0), 0u) << message;
  EXPECT_EQ(stored(1, "NUMERO_BRINCO"), "105350000001001");
}

}  // namespace
