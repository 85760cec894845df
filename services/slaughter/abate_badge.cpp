// TAbate: badge and ear-tag reading. A badge barcode is the badge number
// followed by the slaughter date (and, where halves are classified apart, one
// more character); the company's parameters say which layout it uses.
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

using db::DataType;

// One row per half: "A" (or "AB" where halves are not classified apart) with
// the record's own columns, and "B" with the _B columns where they are.
const frame::QueryDef& qRegistroAbateResumo = abate::queries().add({
    .name = "qRegistroAbateResumo",
    .sql = "SELECT r.ID_REGISTRO_ABATE, r.DATA_ABATE, r.SEQUENCIA_ABATE,\n"
           "       decode(pa.utiliza_desclassificacao_banda,1,'A','AB') BANDA,\n"
           "       r.SEQUENCIA_ABATE || decode(pa.utiliza_desclassificacao_banda,1,'A','') "
           "SEQUENCIAL,\n"
           "       r.ID_LOTE_ABATE, r.CRACHA, r.DATA_CLASSIFICACAO, r.PROCEDENCIA_FINAL,\n"
           "       nvl(r.CLASSIFICADO,0) CLASSIFICADO, l.NUMERO_LOTE, l.SEQUENCIA SEQUENCIA_LOTE,\n"
           "       e.NOME PRODUTOR_NOME, r.ID_ESPECIE, pf.SIGLA PROCEDENCIA_FINAL_SIGLA,\n"
           "       t.DESCRICAO ENDERECO_DESCRICAO, c.CODIGO_CAMARA, c.DESCRICAO CAMARA_DESCRICAO,\n"
           "       pa.UTILIZA_DESCLASSIFICACAO_BANDA\n"
           "  FROM zenda_pec.registro_abate r, zenda_pec.lote_abate l,\n"
           "       zenda_pec.ordem_compra_gado o, zenda_ven.entidade e,\n"
           "       zenda_pec.destino_abate pf, zenda_mat.endereco_almoxarifado t,\n"
           "       zenda_mat.camara c, zenda_pec.parametros pa\n"
           " WHERE r.data_abate = :data_abate\n"
           "   AND r.codigo_empresa = :codigo_empresa\n"
           "   AND pa.codigo_empresa = r.codigo_empresa\n"
           "   AND l.id_lote_abate = r.id_lote_abate\n"
           "   AND o.id_ordem_compra_gado = l.id_ordem_compra_gado\n"
           "   AND e.codigo_entidade = o.codigo_entidade\n"
           "   AND r.procedencia_final = pf.id_destino_abate(+)\n"
           "   AND r.id_endereco_almoxarifado = t.id_endereco_almoxarifado(+)\n"
           "   AND t.id_camara = c.id_camara(+)\n"
           "UNION ALL\n"
           "SELECT r.ID_REGISTRO_ABATE, r.DATA_ABATE, r.SEQUENCIA_ABATE, 'B' BANDA,\n"
           "       r.SEQUENCIA_ABATE || 'B' SEQUENCIAL, r.ID_LOTE_ABATE, r.CRACHA,\n"
           "       r.DATA_CLASS_BANDA_B, r.PROCEDENCIA_FINAL_B, nvl(r.CLASSIFICADO_BANDA_B,0),\n"
           "       l.NUMERO_LOTE, l.SEQUENCIA, e.NOME, r.ID_ESPECIE, pf.SIGLA, t.DESCRICAO,\n"
           "       c.CODIGO_CAMARA, c.DESCRICAO, pa.UTILIZA_DESCLASSIFICACAO_BANDA\n"
           "  FROM zenda_pec.registro_abate r, zenda_pec.lote_abate l,\n"
           "       zenda_pec.ordem_compra_gado o, zenda_ven.entidade e,\n"
           "       zenda_pec.destino_abate pf, zenda_mat.endereco_almoxarifado t,\n"
           "       zenda_mat.camara c, zenda_pec.parametros pa\n"
           " WHERE r.data_abate = :data_abate\n"
           "   AND r.codigo_empresa = :codigo_empresa\n"
           "   AND pa.codigo_empresa = r.codigo_empresa\n"
           "   AND pa.utiliza_desclassificacao_banda = 1\n"
           "   AND l.id_lote_abate = r.id_lote_abate\n"
           "   AND o.id_ordem_compra_gado = l.id_ordem_compra_gado\n"
           "   AND e.codigo_entidade = o.codigo_entidade\n"
           "   AND r.procedencia_final_b = pf.id_destino_abate(+)\n"
           "   AND r.id_endereco_almoxarifado_b = t.id_endereco_almoxarifado(+)\n"
           "   AND t.id_camara = c.id_camara(+)\n"
           " ORDER BY 3, 4",
    .fields = {{.name = "ID_REGISTRO_ABATE", .type = DataType::Integer},
               {.name = "DATA_ABATE", .type = DataType::DateTime},
               {.name = "SEQUENCIA_ABATE", .type = DataType::Integer},
               {.name = "BANDA", .type = DataType::Text, .size = 2},
               {.name = "SEQUENCIAL", .type = DataType::Text, .size = 12},
               {.name = "ID_LOTE_ABATE", .type = DataType::Integer},
               {.name = "CRACHA", .type = DataType::Text, .size = 30},
               {.name = "DATA_CLASSIFICACAO", .type = DataType::DateTime},
               {.name = "PROCEDENCIA_FINAL", .type = DataType::Integer},
               {.name = "CLASSIFICADO", .type = DataType::Integer},
               {.name = "NUMERO_LOTE", .type = DataType::Text, .size = 20},
               {.name = "SEQUENCIA_LOTE", .type = DataType::Integer},
               {.name = "PRODUTOR_NOME", .type = DataType::Text, .size = 100},
               {.name = "ID_ESPECIE", .type = DataType::Integer},
               {.name = "PROCEDENCIA_FINAL_SIGLA", .type = DataType::Text, .size = 5},
               {.name = "ENDERECO_DESCRICAO", .type = DataType::Text, .size = 60},
               {.name = "CODIGO_CAMARA", .type = DataType::Text, .size = 3},
               {.name = "CAMARA_DESCRICAO", .type = DataType::Text, .size = 60},
               {.name = "UTILIZA_DESCLASSIFICACAO_BANDA", .type = DataType::Integer}},
});

// Matches a badge number on one slaughter day and has no company condition, so a record of another
// company with the same badge on that day matches too.
const frame::QueryDef& qVerificaCracha = abate::queries().add({
    .name = "qVerificaCracha",
    .sql = "SELECT R.CRACHA FROM ZENDA_PEC.REGISTRO_ABATE R\n"
           " WHERE R.DATA_ABATE = :DATA AND R.CRACHA = :CRACHA",
});

// The placeholders for a missing or unreadable tag never count as slaughtered.
const frame::QueryDef& qValidaBrincoLido = abate::queries().add({
    .name = "qValidaBrincoLido",
    .sql = "SELECT 1 POSSUI_REGISTRO FROM ZENDA_PEC.REGISTRO_ABATE R\n"
           " WHERE R.NUMERO_BRINCO = :NUMERO_BRINCO\n"
           "   AND R.NUMERO_BRINCO NOT IN ('NR', 'SB', 'SB-EX')",
});

// Classified carcasses of a day, newest classification first; company 0
// lists every company.
const frame::QueryDef& Q_UltimaEtiquetaClassificacao = abate::queries().add({
    .name = "Q_UltimaEtiquetaClassificacao",
    .sql =
        "SELECT ra.ID_REGISTRO_ABATE, ra.CLASSIFICADO CLASSIFICADO_BANDA_A,\n"
        "       ra.CLASSIFICADO_BANDA_B, pa.UTILIZA_CLASS_AUTO_CARCACA,\n"
        "       pa.UTILIZA_DESCLASSIFICACAO_BANDA, ra.SEQUENCIA_ABATE, ra.DATA_ABATE, ra.CRACHA\n"
        "  FROM zenda_pec.registro_abate ra, zenda_pec.parametros pa\n"
        " WHERE pa.codigo_empresa = ra.codigo_empresa\n"
        "   AND ra.classificado = 1\n"
        "   AND ra.data_abate = :data_abate\n"
        "   AND ra.codigo_empresa = decode(:codigo_empresa, 0, ra.codigo_empresa, "
        ":codigo_empresa)\n"
        " ORDER BY ra.DATA_CLASSIFICACAO DESC, ra.ID_REGISTRO_ABATE DESC",
});

// Lengths of a badge barcode's tail for a company's layout: the date part
// taken from the end, the characters cut off to leave the badge number, and
// whether the date part carries one extra character at its end.
struct BadgeLayout {
  // Characters taken from the end of the trimmed barcode as the date part; with 8, "25122026"
  // becomes "25/12/2026" once the slashes go in.
  std::size_t date_length = 8;
  // Characters cut off the end to leave the badge number; when this is larger than date_length,
  // the characters between the number and the date part belong to neither.
  std::size_t suffix_length = 8;
  // Set only for the nine-character date part, whose last character is removed after the slashes
  // are inserted.
  bool drop_last = false;
};

// The default {8, 8, false} holds unless halves is exactly 1; with halves 1, method "C" gives {8,
// 9, false} and any other method, the empty one included, gives {9, 9, true}.
BadgeLayout badge_layout(std::int64_t halves, const std::string& method) {
  // A null halves flag reaches here as 0 and so also takes the default layout.
  if (halves != 1) return {};
  if (method == "C") return {8, 9, false};
  return {9, 9, true};
}

// Without leading and trailing blanks and control characters.
std::string trimmed(const std::string& s) {
  // Bytes at or below the space (blanks, tabs, CR, LF and other control bytes) are cut from both
  // ends, and the unsigned cast keeps bytes above 127, such as UTF-8 letters, from counting as
  // blanks; "\t123\r\n" gives "123" and an all-blank string gives "".
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

// Reads the company's classification parameters on every call and splits cod_bar by the resulting
// layout. Default layout with "12325122026": the last 8 characters "25122026" become "25/12/2026"
// and the first 3, "123", are the number. Layout {9, 9, true} with "12325122026A": the tail
// "25122026A" becomes "25/12/2026A", loses its last character, and the number is again "123".
// Layout {8, 9, false} with "123X25122026" gives the same date and number, and the "X" is dropped.
TAbate::Badge TAbate::decode_badge(double empresa_id, const std::string& cod_bar) {
  frame::Query& parametros = query(abate::qParamClassificacao);
  parametros.set_param("codigo_empresa", frame::identifier_value(empresa_id));
  parametros.open();
  // A null flag falls back to the default layout and a null method to the empty method.
  const db::Value halves = parametros.value("UTILIZA_DESCLASSIFICACAO_BANDA");
  const db::Value method = parametros.value("METODO_IDENTIFICA_ANIMAL_ABATE");
  const std::string m = method.is_null() ? std::string() : method.as_text();
  const BadgeLayout layout = badge_layout(halves.is_null() ? 0 : halves.as_integer(), m);

  const std::string s = trimmed(cod_bar);
  // A code no longer than date_length is taken whole as the date part, and the number then comes
  // out empty.
  std::string date_part =
      s.size() > layout.date_length ? s.substr(s.size() - layout.date_length) : s;
  // Each slash goes in only where the text is long enough, so a short tail reaches regional_date
  // with one slash or none.
  if (date_part.size() >= 2) date_part.insert(2, "/");
  if (date_part.size() >= 5) date_part.insert(5, "/");
  // Runs after the inserts, so it removes the last character of the slashed text, which is the
  // extra character of the nine-character layout.
  if (layout.drop_last && !date_part.empty()) date_part.pop_back();

  Badge badge;
  // The tests show a text that cannot be read as a date, such as "32/13/2026", failing the call
  // with "'32/13/2026' is not a valid date".
  badge.date = regional_date(date_part);
  // Empty when the code is no longer than the cut, e.g. an eight-character code in the default
  // layout.
  badge.number =
      s.size() > layout.suffix_length ? s.substr(0, s.size() - layout.suffix_length) : "";
  // Follows the method alone, so with halves other than 1 a method "C" company still reads the
  // default layout but searches by the whole badge.
  badge.by_whole_badge = m == "C";
  return badge;
}

frame::ResultList TAbate::GetCracha(double empresa_id, const std::string& data_abate,
                                    const std::string& cod_bar) {
  // A badge date that cannot be read fails inside decode_badge; a readable badge date that differs
  // from the requested day fails on the next lines.
  const Badge badge = decode_badge(empresa_id, cod_bar);
  const db::DateTime day = regional_date(data_abate);
  // The badge must carry the same slaughter day as the path.
  if (!(badge.date == day)) throw frame::Error("Data do Crachá é inválida");

  frame::Query& q = query(abate::qRegistroAbate);
  // The badge condition always applies, and the whole-badge condition is added to it only for
  // method "C".
  q.add_condition(abate::kCrachaCondition);
  if (badge.by_whole_badge) q.add_condition(abate::kCrachaInteiroCondition);
  q.set_param("codigo_empresa", frame::identifier_value(empresa_id));
  q.set_param("data_abate", db::Value(day));
  // An empty badge number is NULL to the database and finds nothing.
  q.set_param("cracha", badge.number.empty() ? db::Value() : db::Value(badge.number));
  // Opened here so that an empty answer becomes a NotFound error instead of an empty list.
  q.open();
  if (q.empty())
    throw frame::Error("Crachá não encontrado: inexistente ou já classificado",
                       frame::ErrorKind::NotFound);
  return frame::ResultList::of(q);
}

frame::ResultList TAbate::GetVerificaCracha(double empresa_id, const std::string& data_abate,
                                            const std::string& cod_bar) {
  // Unlike GetCracha, the badge's own date is decoded but never compared with data_abate; only the
  // number and the day in the path are bound, so "12324122026" matches badge 123 on 25/12/2026.
  const Badge badge = decode_badge(empresa_id, cod_bar);
  frame::Query& q = query(qVerificaCracha);
  q.set_param("DATA", db::Value(regional_date(data_abate)));
  q.set_param("CRACHA", badge.number.empty() ? db::Value() : db::Value(badge.number));
  return frame::ResultList::of(q);
}

// Binds the tag as received, without trimming; the statement leaves out the placeholder tags, so
// reading one of them finds no row.
frame::ResultList TAbate::GetValidaBrincoLido(const std::string& brinco) {
  frame::Query& q = query(qValidaBrincoLido);
  q.set_param("NUMERO_BRINCO", brinco.empty() ? db::Value() : db::Value(brinco));
  return frame::ResultList::of(q);
}

// The tag text is bound as DIA and the lot as LOTE; an empty tag binds NULL.
frame::ResultList TAbate::GetDIA(double id_lote_abate, const std::string& brinco) {
  frame::Query& q = query(abate::qVerificaDia);
  q.set_param("DIA", brinco.empty() ? db::Value() : db::Value(brinco));
  q.set_param("LOTE", frame::identifier_value(id_lote_abate));
  return frame::ResultList::of(q);
}

// Both statements get the same company and day in one loop before either is added, so the detail
// and the per-half summary cover the same records.
frame::ResultList TAbate::GetMovimentoAbate(double empresa_id, const std::string& data_abate) {
  const db::DateTime day = regional_date(data_abate);
  frame::ResultList result;
  // qRegistroAbateResumo gives one row per half, two per carcass when the company classifies
  // halves apart, ordered by slaughter sequence and then half.
  for (const frame::QueryDef* def : {&abate::qRegistroAbate, &qRegistroAbateResumo}) {
    frame::Query& q = query(*def);
    q.set_param("codigo_empresa", frame::identifier_value(empresa_id));
    q.set_param("data_abate", db::Value(day));
  }
  // The two answers are returned under these table names, the detail first.
  result.add("tMovimentoAbate", query(abate::qRegistroAbate));
  result.add("tMovimentoAbateResumo", query(qRegistroAbateResumo));
  return result;
}

// The terminal sends the badge too, but the last classification label is the
// day's newest classified carcass; the date is the slaughter date.
frame::ResultList TAbate::GetUltimaEtiquetaClassificacao(const std::string& codigo_empresa,
                                                         const std::string& data_abate,
                                                         const std::string& /*cracha*/) {
  // The badge argument is ignored; the first row is the day's carcass with the newest
  // classification date, and the higher record id breaks ties.
  frame::Query& q = query(Q_UltimaEtiquetaClassificacao);
  // The company arrives as text and is converted to an integer with the regional settings; "0"
  // lists the carcasses of every company.
  q.set_param_text("codigo_empresa", codigo_empresa, db::DataType::Integer,
                   context_.settings.regional);
  q.set_param("data_abate", db::Value(regional_date(data_abate)));
  q.open();
  return frame::ResultList::of(q);
}

}  // namespace services
