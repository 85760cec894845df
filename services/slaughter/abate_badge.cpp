// TAbate: badge and ear-tag reading. A badge barcode is the badge number
// followed by the slaughter date (and, where halves are classified apart, one
// more character); the company's parameters say which layout it uses.
#include "frame/error.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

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
  param_classificacao_.close();
  param_classificacao_.set_param("codigo_empresa", number(empresa_id));
  param_classificacao_.open();
  const db::Value halves = param_classificacao_.value("UTILIZA_DESCLASSIFICACAO_BANDA");
  const db::Value method = param_classificacao_.value("METODO_IDENTIFICA_ANIMAL_ABATE");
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

  frame::Query& q = registro_abate_;
  q.close();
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
  verifica_cracha_.close();
  verifica_cracha_.set_param("DATA", db::Value(regional_date(data_abate)));
  verifica_cracha_.set_param("CRACHA",
                             badge.number.empty() ? db::Value() : db::Value(badge.number));
  frame::ResultList result;
  result.add(verifica_cracha_);
  return result;
}

frame::ResultList TAbate::GetValidaBrincoLido(const std::string& brinco) {
  valida_brinco_.close();
  valida_brinco_.set_param("NUMERO_BRINCO", brinco.empty() ? db::Value() : db::Value(brinco));
  frame::ResultList result;
  result.add(valida_brinco_);
  return result;
}

frame::ResultList TAbate::GetDIA(double id_lote_abate, const std::string& brinco) {
  verifica_dia_.close();
  verifica_dia_.set_param("DIA", brinco.empty() ? db::Value() : db::Value(brinco));
  verifica_dia_.set_param("LOTE", number(id_lote_abate));
  frame::ResultList result;
  result.add(verifica_dia_);
  return result;
}

frame::ResultList TAbate::GetMovimentoAbate(double empresa_id, const std::string& data_abate) {
  const db::DateTime day = regional_date(data_abate);
  frame::ResultList result;
  // Closing drops any badge condition an earlier GetCracha added.
  for (frame::Query* q : {&registro_abate_, &registro_abate_resumo_}) {
    q->close();
    q->set_param("codigo_empresa", number(empresa_id));
    q->set_param("data_abate", db::Value(day));
  }
  result.add("tMovimentoAbate", registro_abate_);
  result.add("tMovimentoAbateResumo", registro_abate_resumo_);
  return result;
}

// The terminal sends the badge too, but the last classification label is the
// day's newest classified carcass; the date is the slaughter date.
frame::ResultList TAbate::GetUltimaEtiquetaClassificacao(const std::string& codigo_empresa,
                                                         const std::string& data_abate,
                                                         const std::string& /*cracha*/) {
  frame::Query& q = ultima_etiqueta_;
  q.close();
  q.set_param_text("codigo_empresa", codigo_empresa, db::DataType::Integer,
                   context_.settings.regional);
  q.set_param("data_abate", db::Value(regional_date(data_abate)));
  q.open();
  frame::ResultList result;
  result.add(q);
  return result;
}

}  // namespace services
