// TAbate: badge and ear-tag reading. A badge barcode is the badge number
// followed by the slaughter date (and, where halves are classified apart, one
// more character); the company's parameters say which layout it uses.
#include "frame/error.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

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
  std::size_t date_length = 8;
  std::size_t suffix_length = 8;
  bool drop_last = false;
};

BadgeLayout badge_layout(std::int64_t halves, const std::string& method) {
  if (halves != 1) return {};
  if (method == "C") return {8, 9, false};
  return {9, 9, true};
}

// Without leading and trailing blanks and control characters.
std::string trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

TAbate::Badge TAbate::decode_badge(double empresa_id, const std::string& cod_bar) {
  frame::Query& parametros = query(abate::qParamClassificacao);
  parametros.set_param("codigo_empresa", number(empresa_id));
  parametros.open();
  const db::Value halves = parametros.value("UTILIZA_DESCLASSIFICACAO_BANDA");
  const db::Value method = parametros.value("METODO_IDENTIFICA_ANIMAL_ABATE");
  const std::string m = method.is_null() ? std::string() : method.as_text();
  const BadgeLayout layout = badge_layout(halves.is_null() ? 0 : halves.as_integer(), m);

  const std::string s = trimmed(cod_bar);
  std::string date_part =
      s.size() > layout.date_length ? s.substr(s.size() - layout.date_length) : s;
  if (date_part.size() >= 2) date_part.insert(2, "/");
  if (date_part.size() >= 5) date_part.insert(5, "/");
  if (layout.drop_last && !date_part.empty()) date_part.pop_back();

  Badge badge;
  badge.date = regional_date(date_part);
  badge.number =
      s.size() > layout.suffix_length ? s.substr(0, s.size() - layout.suffix_length) : "";
  badge.by_whole_badge = m == "C";
  return badge;
}

frame::ResultList TAbate::GetCracha(double empresa_id, const std::string& data_abate,
                                    const std::string& cod_bar) {
  const Badge badge = decode_badge(empresa_id, cod_bar);
  const db::DateTime day = regional_date(data_abate);
  if (!(badge.date == day)) throw frame::Error("Data do Crachá é inválida");

  frame::Query& q = query(abate::qRegistroAbate);
  q.add_condition(abate::kCrachaCondition);
  if (badge.by_whole_badge) q.add_condition(abate::kCrachaInteiroCondition);
  q.set_param("codigo_empresa", number(empresa_id));
  q.set_param("data_abate", db::Value(day));
  // An empty badge number is NULL to the database and finds nothing.
  q.set_param("cracha", badge.number.empty() ? db::Value() : db::Value(badge.number));
  q.open();
  if (q.empty())
    throw frame::Error("Crachá não encontrado: inexistente ou já classificado",
                       frame::ErrorKind::NotFound);
  frame::ResultList result;
  result.add(q);
  return result;
}

frame::ResultList TAbate::GetVerificaCracha(double empresa_id, const std::string& data_abate,
                                            const std::string& cod_bar) {
  const Badge badge = decode_badge(empresa_id, cod_bar);
  frame::Query& q = query(qVerificaCracha);
  q.set_param("DATA", db::Value(regional_date(data_abate)));
  q.set_param("CRACHA", badge.number.empty() ? db::Value() : db::Value(badge.number));
  frame::ResultList result;
  result.add(q);
  return result;
}

frame::ResultList TAbate::GetValidaBrincoLido(const std::string& brinco) {
  frame::Query& q = query(qValidaBrincoLido);
  q.set_param("NUMERO_BRINCO", brinco.empty() ? db::Value() : db::Value(brinco));
  frame::ResultList result;
  result.add(q);
  return result;
}

frame::ResultList TAbate::GetDIA(double id_lote_abate, const std::string& brinco) {
  frame::Query& q = query(abate::qVerificaDia);
  q.set_param("DIA", brinco.empty() ? db::Value() : db::Value(brinco));
  q.set_param("LOTE", number(id_lote_abate));
  frame::ResultList result;
  result.add(q);
  return result;
}

frame::ResultList TAbate::GetMovimentoAbate(double empresa_id, const std::string& data_abate) {
  const db::DateTime day = regional_date(data_abate);
  frame::ResultList result;
  for (const frame::QueryDef* def : {&abate::qRegistroAbate, &abate::qRegistroAbateResumo}) {
    frame::Query& q = query(*def);
    q.set_param("codigo_empresa", number(empresa_id));
    q.set_param("data_abate", db::Value(day));
  }
  result.add("tMovimentoAbate", query(abate::qRegistroAbate));
  result.add("tMovimentoAbateResumo", query(abate::qRegistroAbateResumo));
  return result;
}

// The terminal sends the badge too, but the last classification label is the
// day's newest classified carcass; the date is the slaughter date.
frame::ResultList TAbate::GetUltimaEtiquetaClassificacao(const std::string& codigo_empresa,
                                                         const std::string& data_abate,
                                                         const std::string& /*cracha*/) {
  frame::Query& q = query(Q_UltimaEtiquetaClassificacao);
  q.set_param_text("codigo_empresa", codigo_empresa, db::DataType::Integer,
                   context_.settings.regional);
  q.set_param("data_abate", db::Value(regional_date(data_abate)));
  q.open();
  frame::ResultList result;
  result.add(q);
  return result;
}

}  // namespace services
