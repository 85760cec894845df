// TAbate: carcass posting. A control point sends the edited carcass record
// back in a delta list; after storing it the server checks the carcass
// against its animal's documents and its market destination's rules and
// records every motive that disqualifies it as an anomaly, all in the one
// transaction of the delta list. Terminals may also record an anomaly by hand.
#include <optional>

#include "frame/delta_application.h"
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/regional.h"
#include "services/slaughter/abate_entries.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

using db::DataType;

// Species allowed for an age class: the species' gender lists the age, or
// lists no age at all; 0 (or no value) in either parameter means any.
const frame::QueryDef& qValidaIdadeGenero = abate::queries().add({
    .name = "qValidaIdadeGenero",
    .sql = "SELECT e.ID_ESPECIE_GADO, e.ID_GENERO FROM zenda_pec.especie_gado e\n"
           " WHERE (NVL(:ID_ESPECIE_GADO,0) = 0 OR e.id_especie_gado = :ID_ESPECIE_GADO)\n"
           "   AND (NVL(:ID_IDADE,0) = 0\n"
           "        OR EXISTS (SELECT 1 FROM zenda_pec.genero_idade gi\n"
           "                    WHERE gi.id_genero = e.id_genero AND gi.id_idade = :ID_IDADE)\n"
           "        OR NOT EXISTS (SELECT 1 FROM zenda_pec.genero_idade gi\n"
           "                        WHERE gi.id_genero = e.id_genero))",
});

// One carcass with the destination it is bound for now (the lot's, unless
// the business system downgraded the lot) and the chronology rules of both.
const frame::QueryDef& qBuscaRegistroAbate = abate::queries().add({
    .name = "qBuscaRegistroAbate",
    .sql =
        "SELECT x.ID_REGISTRO_ABATE, x.SEXO, x.ID_IDADE, x.ID_RACA, x.ID_ESPECIE,\n"
        "       x.ID_LOTE_ABATE, x.NUMERO_BRINCO, x.ID_DIA, x.CODIGO_EMPRESA,\n"
        "       x.ID_DESTINO_REBAIXADO, pro.MOTIVO_DESCLASS_CRONOLOGIA, pro.EXIGENCIA_CRONOLOGIA,\n"
        "       pro.MES_MAXIMO_CRONOLOGIA, pro.MES_MININO_CRONOLOGIA, i.CODIGO_IDADE, "
        "i.MESES_FIM,\n"
        "       nvl(rb.MOTIVO_DESCLASS_CRONOLOGIA, pro.MOTIVO_DESCLASS_CRONOLOGIA)"
        " MOTIVO_CRONOLOGIA_REBAIXADO,\n"
        "       nvl(rb.EXIGENCIA_CRONOLOGIA, pro.EXIGENCIA_CRONOLOGIA) "
        "EXIGENCIA_CRONOLOGIA_REBAIX,\n"
        "       nvl(rb.MES_MAXIMO_CRONOLOGIA, pro.MES_MAXIMO_CRONOLOGIA)"
        " MES_MAXIMO_CRONOLOGIA_REBAIX,\n"
        "       nvl(rb.MES_MININO_CRONOLOGIA, pro.MES_MININO_CRONOLOGIA)"
        " MES_MININO_CRONOLOGIA_REBAIX\n"
        "  FROM (SELECT r.ID_REGISTRO_ABATE, r.SEXO, r.ID_IDADE, r.ID_RACA, r.ID_ESPECIE,\n"
        "               r.ID_LOTE_ABATE, r.NUMERO_BRINCO, r.ID_DIA, r.CODIGO_EMPRESA,\n"
        "               r.ID_DESTINO_ABATE,\n"
        "               nvl(zenda_pec.pkg_historico_anomalia_dia.retorna_proxima_procedencia(0, 0,"
        " l.ID_LOTE_ABATE) , l.id_destino_abate) ID_DESTINO_REBAIXADO\n"
        "          FROM zenda_pec.registro_abate r, zenda_pec.lote_abate l\n"
        "         WHERE r.id_registro_abate = :id_registro_abate\n"
        "           AND l.id_lote_abate = r.id_lote_abate) x,\n"
        "       zenda_pec.destino_abate pro, zenda_pec.destino_abate rb, zenda_pec.idade i\n"
        " WHERE x.id_destino_abate = pro.id_destino_abate(+)\n"
        "   AND x.id_destino_rebaixado = rb.id_destino_abate(+)\n"
        "   AND x.id_idade = i.id_idade(+)",
});

// A motive disqualifies for a destination only when this returns a row whose DESCLASSIFICA is 1; a
// missing row reads as 0, and a motive with no ATIVO value counts as active.
const frame::QueryDef& qMotivoDesclassifica = abate::queries().add({
    .name = "qMotivoDesclassifica",
    .sql = "SELECT dm.DESCLASSIFICA FROM zenda_pec.destino_abate_motivo dm,\n"
           "       zenda_pec.motivo_desclassificacao m\n"
           " WHERE m.sigla = dm.sigla_motivo AND dm.sigla_motivo = :sigla_motivo\n"
           "   AND dm.id_destino_abate = :id_procedencia AND NVL(m.ATIVO,1) = 1",
});

// Returns a row only when :MES is 0, so callers bind 0 and look the class up by its code.
const frame::QueryDef& qBuscaIdade = abate::queries().add({
    .name = "qBuscaIdade",
    .sql = "SELECT I.ID_IDADE, I.MESES_INICIO, I.MESES_FIM, I.CODIGO_IDADE FROM zenda_pec.idade I\n"
           " WHERE :MES = 0 AND I.CODIGO_IDADE = :CODIGO_IDADE",
});

// Carcasses of each sex registered for a lot, against the heads received.
const frame::QueryDef& qFaixaAnimaisAbatidos = abate::queries().add({
    .name = "qFaixaAnimaisAbatidos",
    .sql = "SELECT (SELECT COUNT(*) FROM zenda_pec.registro_abate r\n"
           "         WHERE r.id_lote_abate = :ID_LOTE_ABATE AND r.sexo = 'M') QTD_MACHO,\n"
           "       (SELECT COUNT(*) FROM zenda_pec.registro_abate r\n"
           "         WHERE r.id_lote_abate = :ID_LOTE_ABATE AND r.sexo = 'F') QTD_FEMEA,\n"
           "       (SELECT NVL(SUM(c.quantidade),0) FROM zenda_pec.lote_abate_curral c,\n"
           "               zenda_pec.especie_gado e\n"
           "         WHERE c.id_lote_abate = :ID_LOTE_ABATE AND e.id_especie_gado = "
           "c.id_especie_gado\n"
           "           AND e.sexo = 'M') QTDE_MACHO_RECEBIMENTO,\n"
           "       (SELECT NVL(SUM(c.quantidade),0) FROM zenda_pec.lote_abate_curral c,\n"
           "               zenda_pec.especie_gado e\n"
           "         WHERE c.id_lote_abate = :ID_LOTE_ABATE AND e.id_especie_gado = "
           "c.id_especie_gado\n"
           "           AND e.sexo = 'F') QTDE_FEMEA_RECEBIMENTO\n"
           "  FROM DUAL",
});

// DIA documents on the permits of a lot (through its pens or named on the permit).
const frame::QueryDef& qGta = abate::queries().add({
    .name = "qGta",
    .sql = "SELECT COUNT(*) QUANTIDADE_DIA FROM zenda_pec.dia D, zenda_pec.gta G\n"
           " WHERE D.ID_GTA = G.ID_GTA\n"
           "   AND (G.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
           "        OR G.ID_GTA IN (SELECT IR.ID_GTA FROM zenda_pec.lote_abate_curral LC,\n"
           "                               zenda_pec.item_recebimento_gado IR\n"
           "                         WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
           "                           AND IR.ID_RECEBIMENTO_GADO = LC.ID_RECEBIMENTO_GADO))",
});

// Motives the business system registered against the animal's permit or DIA
// that disqualify for the destination.
const frame::QueryDef& qDesclassificacao = abate::queries().add({
    .name = "qDesclassificacao",
    .sql = "SELECT DISTINCT x.MOTIVO\n"
           "  FROM (SELECT hg.MOTIVO_DESCLASSIFICACAO MOTIVO\n"
           "          FROM zenda_pec.historico_anomalia_gta hg, zenda_pec.gta g, zenda_pec.dia d\n"
           "         WHERE hg.id_gta = g.id_gta AND g.desclassificado = 1\n"
           "           AND d.id_gta = g.id_gta AND d.numero_dia = :DIA\n"
           "           AND (g.id_lote_abate = :ID_LOTE_ABATE\n"
           "                OR g.id_gta IN (SELECT IR.ID_GTA FROM zenda_pec.lote_abate_curral LC,\n"
           "                                       zenda_pec.item_recebimento_gado IR\n"
           "                                 WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
           "                                   AND IR.ID_RECEBIMENTO_GADO = "
           "LC.ID_RECEBIMENTO_GADO))\n"
           "        UNION\n"
           "        SELECT hd.MOTIVO_DESCLASSIFICACAO\n"
           "          FROM zenda_pec.historico_anomalia_dia hd, zenda_pec.dia d\n"
           "         WHERE hd.id_dia = d.id_dia AND d.desclassificado = 1 AND d.id_dia = :DIA) x,\n"
           "       zenda_pec.destino_abate_motivo dm\n"
           " WHERE dm.sigla_motivo = x.MOTIVO AND dm.id_destino_abate = :ID_DESTINO_ABATE\n"
           "   AND dm.desclassifica = 1\n"
           " ORDER BY x.MOTIVO",
});

// Quality occurrences of a carcass. Rows are located by the carcass alone.
const frame::QueryDef& qRegistroAbteOcorrencia = abate::queries().add({
    .name = "qRegistroAbteOcorrencia",
    .sql =
        "SELECT ID_REGISTRO_ABATE_OCORRENCIA, ID_REGISTRO_ABATE, ID_OCORRENCIA_QUALIDADE, BANDA\n"
        "  FROM ZENDA_PEC.REGISTRO_ABATE_OCORRENCIA WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE",
    .fields = {{.name = "ID_REGISTRO_ABATE_OCORRENCIA",
                .type = DataType::Integer,
                .in_update = true},
               {.name = "ID_REGISTRO_ABATE",
                .type = DataType::Integer,
                .in_key = true,
                .in_where = true,
                .in_update = true},
               {.name = "ID_OCORRENCIA_QUALIDADE", .type = DataType::Integer, .in_update = true},
               {.name = "BANDA", .type = DataType::Text, .size = 2, .in_update = true}},
    .update_table = "ZENDA_PEC.REGISTRO_ABATE_OCORRENCIA",
});

// The values of the change set's first row that has them.
class FirstRow {
 public:
  // Rows whose current values are empty are skipped; when no row has values, row_ stays null and
  // every lookup yields a null Value.
  explicit FirstRow(const frame::Table& t) : table_(t) {
    for (const auto& row : t.rows)
      if (!row.current.empty()) {
        row_ = &row;
        break;
      }
  }
  // Both a missing row and an unknown field (index -1) give a null Value, never an exception.
  db::Value operator[](const char* field) const {
    const int i = table_.field_index(field);
    if (!row_ || i < 0) return db::Value();
    return row_->current[static_cast<std::size_t>(i)];
  }

 private:
  const frame::Table& table_;
  const frame::Row* row_ = nullptr;
};

// Ids compare as numbers whatever type the terminal or the driver gave them.
bool same_number(const db::Value& a, const db::Value& b) {
  // Null equals only null; anything else compares as a double, so an id of 2 read as an integer
  // and 2.0 read as a float match.
  if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
  return a.as_double() == b.as_double();
}

// Records an anomaly of a carcass unless the carcass already has one for that
// control point, motive and half. A missing half or point compares equal to
// a missing one, so a repeated recording never doubles the row.
void record_anomaly(db::Connection& db, const db::Value& id, const db::Value& motive,
                    const db::Value& band, const db::Value& point) {
  // The same four parameters feed both the lookup and the insert, so what is checked is exactly
  // what gets stored.
  const db::Params key{{"ID", id}, {"MOTIVO", motive}, {"BANDA", band}, {"PONTO", point}};
  const db::ResultSet existing = db.query(
      "SELECT 1 FROM zenda_pec.historico_anomalia WHERE id_registro_abate = :ID\n"
      "   AND motivo_desclassificacao = :MOTIVO AND NVL(banda, ' ') = NVL(:BANDA, ' ')\n"
      "   AND NVL(ponto_controle, ' ') = NVL(:PONTO, ' ')",
      key);
  // An existing row for this carcass, motive, half and point ends the call, so posting the same
  // carcass again leaves one row.
  if (!existing.rows.empty()) return;
  // The new row takes its id from the sequence and always has RESULTADO_CLASSIFICACAO 'NE'.
  db.execute(
      "INSERT INTO zenda_pec.historico_anomalia (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE,\n"
      "       RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE, BANDA)\n"
      "VALUES (zenda_pec.sq_historico_anomalia.NEXTVAL, :ID, 'NE', :MOTIVO, :PONTO, :BANDA)",
      key);
}

}  // namespace

// The checks of one posted carcass, over the module's connection inside the
// delta list's transaction.
class CarcassChecks {
 public:
  // Each check sets all its parameters before it opens a statement, so the
  // statements are opened again and again within one delta list.
  CarcassChecks(frame::ModuleConnection& connection, frame::ServiceModule& module)
      : connection_(connection),
        param_calha_(module.query(abate::qParamCalha)),
        verifica_dia_(module.query(abate::qVerificaDia)),
        snapshot_(module.query(qBuscaRegistroAbate)),
        motivo_(module.query(qMotivoDesclassifica)),
        idade_(module.query(qBuscaIdade)),
        faixa_(module.query(qFaixaAnimaisAbatidos)),
        gta_(module.query(qGta)),
        desclassificacao_(module.query(qDesclassificacao)),
        genero_(module.query(qValidaIdadeGenero)) {}

  // Runs in the before hook, so an age the species' gender does not allow throws before the row is
  // stored.
  void check_gender(const FirstRow& row) {
    genero_.set_param("ID_ESPECIE_GADO", row["ID_ESPECIE"]);
    genero_.set_param("ID_IDADE", row["ID_IDADE"]);
    genero_.open();
    if (genero_.empty())
      throw frame::Error("Gênero ( " + db::text_or_empty(row["ID_ESPECIE"]) +
                         ") não permitido para idade (" + db::text_or_empty(row["ID_IDADE"]) +
                         "), verifique o cadastro de Gênero!");
  }

  // Opened in the before hook it reads the record as stored before this posting; opened in the
  // after hook it reads the posted values.
  void open_snapshot(const db::Value& id) {
    snapshot_.set_param("id_registro_abate", id);
    snapshot_.open();
  }
  // Reads the snapshot opened last; every check below relies on open_snapshot having been called
  // for the current carcass.
  db::Value snap(const char* field) const { return snapshot_.value(field); }

  // The motive is chosen from the destination's rules before anything is deleted. Example: company
  // point CRO, chronology required, class end 36 months, range 0 to 30: since 36 > 30, the
  // destination's chronology motive is recorded at the end.
  void chronology_point(const db::Value& previous_age, const db::Value& posted_age) {
    const db::Value id = snap("ID_REGISTRO_ABATE");
    open_parameters();
    std::string motive;
    const std::string rebaixado = db::text_or_empty(snap("MOTIVO_CRONOLOGIA_REBAIXADO"));
    if (db::text_or_empty(param_calha_.value("PONTO_DESCLASS_CRONOLOGIA")) == "CRO" &&
        db::number_or_zero(snap("EXIGENCIA_CRONOLOGIA_REBAIX")) == 1 && !rebaixado.empty()) {
      const double months = db::number_or_zero(snap("MESES_FIM"));
      if (months < db::number_or_zero(snap("MES_MININO_CRONOLOGIA_REBAIX")) ||
          months > db::number_or_zero(snap("MES_MAXIMO_CRONOLOGIA_REBAIX")))
        motive = rebaixado;
    }
    // The DIA age anomaly is deleted at every point and then recorded again only if the age still
    // fails, so a corrected age clears it.
    if (db::number_or_zero(snap("ID_DIA")) != 0) {
      delete_motive(id, "I#D.I.A.");
      if (disqualifies("I#D.I.A.")) {
        open_dia();
        if (!age_passes()) record("I#D.I.A.", "CRO");
      }
    }
    // Only an age changed by this posting drops the CRO chronology anomalies; with no previous
    // age, a posted null counts as unchanged, while any posted value counts as a change.
    if (!same_number(posted_age, previous_age)) {
      db().execute(
          "DELETE FROM ZENDA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n"
          "   AND MOTIVO_DESCLASSIFICACAO IN (SELECT d.motivo_desclass_cronologia\n"
          "          FROM zenda_pec.destino_abate d\n"
          "         WHERE d.exigencia_cronologia = 1 AND d.ativo = 1)\n"
          "   AND NVL(PONTO_CONTROLE, 'CRO' ) = 'CRO'",
          {{"ID_REGISTRO_ABATE", id}});
    }
    // Any earlier row of this motive is removed at every point before it is recorded again at CRO.
    if (!motive.empty() && disqualifies(motive)) {
      delete_motive(id, motive);
      record(motive, "CRO");
    }
  }

  // SB and SB-EX tags skip every rail check, including the final permit and DIA motives; NR gets
  // only the SB check, and only when the lot's permits carry DIA documents.
  void rail_point() {
    const std::string tag = db::text_or_empty(snap("NUMERO_BRINCO"));
    const db::Value lot = snap("ID_LOTE_ABATE");
    if (tag == "SB" || tag == "SB-EX") return;
    if (tag == "NR") {
      if (disqualifies("SB")) {
        gta_.set_param("ID_LOTE_ABATE", lot);
        gta_.open();
        if (db::number_or_zero(gta_.value("QUANTIDADE_DIA")) > 0) record("SB", "CAL");
      }
      return;
    }
    // With a destination, the carcass's tag is looked up as a DIA of the lot: when one is found,
    // sex, age, breed and chronology are compared; when none is, it records B#D.I.A. and tests the
    // received counts.
    if (db::number_or_zero(snap("ID_DESTINO_REBAIXADO")) != 0) {
      open_dia();
      if (!verifica_dia_.empty()) {
        if (db::text_or_empty(snap("SEXO")) != db::text_or_empty(verifica_dia_.value("SEXO")))
          record("S#D.I.A.", "CAL");
        if (disqualifies("I#D.I.A.")) {
          open_parameters();
          if (!age_passes()) record("I#D.I.A.", "CAL");
        }
        if (!same_number(snap("ID_RACA"), verifica_dia_.value("ID_RACA")))
          record("R#D.I.A.", "CAL");
        open_parameters();
        open_age();
        const std::string chrono = db::text_or_empty(snap("MOTIVO_DESCLASS_CRONOLOGIA"));
        // Example: company point CAL, chronology required, destination maximum 30 months, class
        // starting at 30: 30 ≤ 30, so the chronology motive is recorded.
        if (db::text_or_empty(param_calha_.value("PONTO_DESCLASS_CRONOLOGIA")) == "CAL" &&
            db::number_or_zero(snap("EXIGENCIA_CRONOLOGIA")) == 1 && !chrono.empty() &&
            db::number_or_zero(snap("MES_MAXIMO_CRONOLOGIA")) <=
                db::number_or_zero(idade_.value("MESES_INICIO")))
          record(chrono, "CAL");
      } else {
        record("B#D.I.A.", "CAL");
        if (disqualifies("S#RECEB")) {
          faixa_.set_param("ID_LOTE_ABATE", lot);
          faixa_.open();
          const std::string sex = db::text_or_empty(snap("SEXO"));
          // The carcass is counted as one more: with 3 females received and 3 female records, 3 <
          // 4 and S#RECEB is recorded.
          if ((sex == "M" && db::number_or_zero(faixa_.value("QTDE_MACHO_RECEBIMENTO")) <
                                 db::number_or_zero(faixa_.value("QTD_MACHO")) + 1) ||
              (sex == "F" && db::number_or_zero(faixa_.value("QTDE_FEMEA_RECEBIMENTO")) <
                                 db::number_or_zero(faixa_.value("QTD_FEMEA")) + 1))
            record("S#RECEB", "CAL");
        }
      }
    }
    // Motives the business system set on the lot's permit or on the carcass's DIA are recorded
    // last, each at CAL, for the destination the carcass is bound for now.
    desclassificacao_.set_param("DIA", snap("ID_DIA"));
    desclassificacao_.set_param("ID_DESTINO_ABATE", snap("ID_DESTINO_REBAIXADO"));
    desclassificacao_.set_param("ID_LOTE_ABATE", lot);
    desclassificacao_.open();
    const frame::Table motives = desclassificacao_.table();
    for (const auto& row : motives.rows) record(db::text_or_empty(row.current.at(0)), "CAL");
  }

  // Records (motive, "AB", point) when the motive disqualifies for the
  // carcass's current destination.
  void record(const std::string& motive, const std::string& point) {
    // The motive is tested again even when the caller already tested it, so no path can record a
    // motive that does not disqualify.
    if (disqualifies(motive))
      record_anomaly(db(), snap("ID_REGISTRO_ABATE"), db::Value(motive), db::Value("AB"),
                     db::Value(point));
  }

 private:
  db::Connection& db() { return connection_.get(); }

  // Judged against the carcass's current destination (the downgraded one when there is one); no
  // matching row means it does not disqualify.
  bool disqualifies(const std::string& motive) {
    motivo_.set_param("sigla_motivo", db::Value(motive));
    motivo_.set_param("id_procedencia", snap("ID_DESTINO_REBAIXADO"));
    motivo_.open();
    return db::number_or_zero(motivo_.value("DESCLASSIFICA")) == 1;
  }
  // Removes the motive at every point and half, not only at the one about to be recorded.
  void delete_motive(const db::Value& id, const std::string& motive) {
    db().execute(
        "DELETE FROM ZENDA_PEC.HISTORICO_ANOMALIA  WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE    "
        "AND MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO",
        {{"ID_REGISTRO_ABATE", id}, {"MOTIVO_DESCLASSIFICACAO", db::Value(motive)}});
  }
  // The company's parameter row; its values are valid only after this call for the current
  // carcass.
  void open_parameters() {
    param_calha_.set_param("codigo_empresa", snap("CODIGO_EMPRESA"));
    param_calha_.open();
  }
  // The DIA is looked up by the carcass's ear tag within its lot; an empty tag is bound as null.
  void open_dia() {
    const std::string tag = db::text_or_empty(snap("NUMERO_BRINCO"));
    verifica_dia_.set_param("DIA", tag.empty() ? db::Value() : db::Value(tag));
    verifica_dia_.set_param("LOTE", snap("ID_LOTE_ABATE"));
    verifica_dia_.open();
  }
  // The class is looked up by the snapshot's age code, with MES bound to 0 so that qBuscaIdade
  // returns a row.
  void open_age() {
    idade_.set_param("MES", db::Value(0));
    const std::string code = db::text_or_empty(snap("CODIGO_IDADE"));
    idade_.set_param("CODIGO_IDADE", code.empty() ? db::Value() : db::Value(code));
    idade_.open();
  }
  // The DIA's age against the carcass's age class: within the class's months
  // widened by the company's tolerance, or the very class when no tolerance
  // is used. Needs the parameters and the DIA open.
  bool age_passes() {
    open_age();
    if (db::number_or_zero(param_calha_.value("UTILIZA_TOLERANCIA_DESCL_IDADE")) != 0) {
      // Example: class 24 to 36 months with a tolerance of 2 accepts a DIA age from 22 to 38; an
      // age of 39 fails.
      const double months = db::number_or_zero(verifica_dia_.value("IDADE_MESES"));
      const double tolerance = db::number_or_zero(param_calha_.value("TOLERANCIA_MES"));
      return !(months < db::number_or_zero(idade_.value("MESES_INICIO")) - tolerance ||
               months > db::number_or_zero(idade_.value("MESES_FIM")) + tolerance);
    }
    // Without tolerance, the carcass's age id must equal the id of the class found by its code.
    return same_number(snap("ID_IDADE"), idade_.value("ID_IDADE"));
  }

  frame::ModuleConnection& connection_;
  // The statements are the module's own queries, held by reference, so the checks must not outlive
  // the module; each is reopened by the helper that needs it.
  frame::Query& param_calha_;
  frame::Query& verifica_dia_;
  frame::Query& snapshot_;
  frame::Query& motivo_;
  frame::Query& idade_;
  frame::Query& faixa_;
  frame::Query& gta_;
  frame::Query& desclassificacao_;
  frame::Query& genero_;
};

void TAbate::ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call) {
  // The checks and previous_age live on this stack frame, and the hooks capture them by reference;
  // they are used only while apply_delta_list runs below.
  CarcassChecks checks(connection_, *this);
  std::optional<db::Value> previous_age;

  frame::DeltaEntry registro{
      .name = "tRegistroAbate",
      .query = &abate::qRegistroAbate,
      .before =
          [&](db::Connection&, const frame::Table& t, frame::CallContext&) {
            const FirstRow row(t);
            checks.check_gender(row);
            // Cleared for each change set, so a previous age read for an earlier carcass is never
            // carried over to the next one.
            previous_age.reset();
            if (db::text_or_empty(row["ULTIMO_PONTO_ATUALIZADO"]) == "CRO") {
              checks.open_snapshot(row["ID_REGISTRO_ABATE"]);
              // The age as stored before this posting, kept for chronology_point to tell whether
              // the posting changed it.
              previous_age = checks.snap("ID_IDADE");
            }
          },
      .after =
          [&](db::Connection&, const frame::Table& t, frame::CallContext&) {
            const FirstRow row(t);
            const std::string point = db::text_or_empty(row["ULTIMO_PONTO_ATUALIZADO"]);
            // Points other than CRO and CAL store the row without running any check.
            if (point == "CRO") {
              // The checks judge the carcass as it was before this posting.
              checks.chronology_point(previous_age.value_or(db::Value()), row["ID_IDADE"]);
            } else if (point == "CAL") {
              // Reopened after storing, so the rail checks see the posted values, such as the new
              // classification.
              checks.open_snapshot(row["ID_REGISTRO_ABATE"]);
              checks.rail_point();
            }
          },
  };
  // Chamber change sets first, weighings last, as the terminals expect.
  std::vector<frame::DeltaEntry> accepted = abate::chamber_entries();
  // The carcass entry goes after the chamber entries, followed by the quality occurrences.
  accepted.push_back(registro);
  accepted.push_back(
      frame::DeltaEntry{.name = "tRegistroAbateOcorrencia", .query = &qRegistroAbteOcorrencia});
  for (auto& entry : abate::weighing_entries()) accepted.push_back(std::move(entry));
  frame::apply_delta_list(connection_, delta_list.argument, accepted,
                          frame::DeltaPolicy{.unknown_entry_message = "", .raise_again = true},
                          call);
}

// An anomaly a terminal records by hand (a motive the operator saw), without
// the motive test and outside any transaction: each statement commits.
void TAbate::setHistoricoAnomalia(double id_registro_abate, const std::string& motivo,
                                  const std::string& banda, const std::string& ponto_controle) {
  // Empty strings become null, so an empty half or point matches an existing row with no half or
  // point in record_anomaly.
  auto text = [](const std::string& s) { return s.empty() ? db::Value() : db::Value(s); };
  record_anomaly(connection_.get(), frame::identifier_value(id_registro_abate), text(motivo),
                 text(banda), text(ponto_controle));
}

}  // namespace services
