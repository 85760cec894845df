// TAbate: automatic classification intake. The camera system on the line
// posts each carcass's classification code as a JSON object; the code is
// stored on the carcass (half A or B), with the carcass quality derived from
// it where the company uses that, unless the half already passed its final
// classification. The answer is a small object of the intake's own shape.
#include <cstdint>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "db/ascii_case.h"
#include "frame/error.h"
#include "frame/json_depth.h"
#include "frame/regional.h"
#include "services/slaughter/abate_classificacao_answer.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

using nlohmann::ordered_json;

// Nesting limit checked before a message is parsed as JSON; deeper text is not parsed and stays a
// plain message.
constexpr int kMaxMessageDepth = 32;

// The carcass of a day and sequence, in one company or (0) in any, with its
// company's classification settings.
const frame::QueryDef& qCarcacaClassificacaoAuto = abate::queries().add({
    .name = "qCarcacaClassificacaoAuto",
    .sql = "SELECT ra.ID_REGISTRO_ABATE, NVL(ra.CLASSIFICADO, 0) CLASSIFICADO,\n"
           "       NVL(ra.CLASSIFICADO_BANDA_B, 0) CLASSIFICADO_BANDA_B,\n"
           "       NVL(p.UTILIZA_CLASS_AUTO_CARCACA, 0) UTILIZA_CLASS_AUTO_CARCACA,\n"
           "       NVL(p.UTILIZA_DESCLASSIFICACAO_BANDA, 0) UTILIZA_DESCLASSIFICACAO_BANDA\n"
           "  FROM zenda_pec.registro_abate ra, zenda_pec.parametros p\n"
           " WHERE ra.data_abate = :data_abate AND ra.sequencia_abate = :sequencial_abate\n"
           "   AND ra.codigo_empresa = DECODE(:codigo_empresa, 0, ra.codigo_empresa,"
           " :codigo_empresa)\n"
           "   AND p.codigo_empresa(+) = ra.codigo_empresa",
});

// With HAVING COUNT(*) > 0, the aggregate returns no row when no quality has the classification,
// instead of one null row, so empty() detects the miss. When several match, the lowest id is
// taken.
const frame::QueryDef& qQualidadeClassificacaoAuto = abate::queries().add({
    .name = "qQualidadeClassificacaoAuto",
    .sql = "SELECT MIN(q.ID_QUALIDADE_CARCACA) ID_QUALIDADE_CARCACA\n"
           "  FROM zenda_pec.qualidade_carcaca q WHERE q.id_classificacao = :id_classificacao\n"
           "HAVING COUNT(*) > 0",
});

// A member as the device wrote it: a string as it stands, anything else as
// its JSON text.
std::optional<std::string> member_text(const ordered_json& body, const char* name) {
  // A missing member and a body that is not an object both give nullopt; a number 13 gives "13",
  // and a JSON null gives "null".
  if (!body.is_object()) return std::nullopt;
  const auto it = body.find(name);
  if (it == body.end()) return std::nullopt;
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Accepts an optional sign and then digits only, filling the whole text: "+7" gives 7 and "-12"
// gives −12. "", "-", " 12" and "12a" throw BadArgument.
std::int64_t integer_of(const std::string& text) {
  std::int64_t value = 0;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t digits_from = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops before value * 10 + digit would pass INT64_MAX; the break leaves a digit unread, so
    // the check below rejects the text.
    if (value > (INT64_MAX - (text[i] - '0')) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  if (i == digits_from || i != text.size())
    throw frame::Error("'" + text + "' is not a valid integer value",
                       frame::ErrorKind::BadArgument);
  return negative ? -value : value;
}

std::string day_text(const db::DateTime& day) {
  const db::DateTime::Parts p = day.parts();
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", p.day, p.month, p.year);
  return text;
}

}  // namespace

// "x <abc> y" gives "abc", "<abc" gives "abc", and a message with no "<" comes back whole.
std::string abate::text_between_brackets(const std::string& message) {
  std::string text = message;
  const auto open = text.find('<');
  if (open == std::string::npos) return text;
  text.erase(0, open + 1);
  const auto close = text.find('>');
  if (close != std::string::npos) text.erase(close);
  return text;
}

ordered_json abate::classificacao_answer(const std::string& message, int code) {
  std::string text = message;
  const std::string upper = db::upper(text);
  if (upper.find("ERRORCODE") != std::string::npos ||
      upper.find("SUCESSMESSAGE") != std::string::npos) {
    // Only a real object passes as it stands; any other text stays a message.
    if (frame::json_nesting_depth(text, kMaxMessageDepth) <= kMaxMessageDepth) {
      ordered_json parsed = ordered_json::parse(text, nullptr, false);
      if (parsed.is_object()) return parsed;
    }
  } else if (const auto at = upper.find("{\"MESSAGE\":\""); at != std::string::npos) {
    // 12 is the length of {"MESSAGE":", so from is the first character of the message. The last
    // two characters, taken as the closing quote and brace, are dropped: {"message":"boom"} gives
    // boom, and a text too short for both gives an empty message.
    const std::size_t from = at + 12;
    text = text.size() >= from + 2 ? text.substr(from, text.size() - from - 2) : std::string();
  }
  // Codes 200 to 299 take the success keys; every other code, such as the 400 used for failures,
  // takes the error keys.
  const bool success = code >= 200 && code <= 299;
  return ordered_json{{success ? "sucessCode" : "errorCode", std::to_string(code)},
                      {success ? "sucessMessage" : "errorMessage", text}};
}

void TAbate::classify_automatically(const AutoClassification& c) {
  const std::string carcass_text =
      "Data Abate(" + day_text(c.day) + ") e Sequencia Abate (" + std::to_string(c.sequence) + ")";
  frame::Query& carcass = query(qCarcacaClassificacaoAuto);
  carcass.set_param("data_abate", db::Value(c.day));
  carcass.set_param("sequencial_abate", db::Value(c.sequence));
  carcass.set_param("codigo_empresa", db::Value(c.company));
  // A company of 0 matches any company through the query's DECODE, which is how more than one row
  // can come back.
  carcass.open();
  if (carcass.empty())
    throw frame::Error("<Não localizado o Registro Abate para " + carcass_text + ">",
                       frame::ErrorKind::NotFound);
  // Two companies may slaughter the same sequence on one day: without the
  // company the carcass is not known.
  if (carcass.table().rows.size() > 1)
    throw frame::Error("<Mais de um Registro Abate para " + carcass_text + ": informe a empresa>",
                       frame::ErrorKind::Conflict);

  db::Value quality;
  // A company with no parameters row reads as 0 through the outer join and NVL, so no quality is
  // derived for it.
  const bool derives_quality = carcass.value("UTILIZA_CLASS_AUTO_CARCACA").as_integer() == 1;
  if (derives_quality) {
    frame::Query& q = query(qQualidadeClassificacaoAuto);
    q.set_param("id_classificacao", db::Value(c.code));
    q.open();
    if (q.empty())
      throw frame::Error("<Não localizado a Qualidade Carcaça para a Classificação (" +
                             std::to_string(c.code) + ")>",
                         frame::ErrorKind::NotFound);
    quality = q.value("ID_QUALIDADE_CARCACA");
  }

  // Half B is used only when nr_banda is "2" or "B" and the company uses per-half
  // declassification; otherwise even a "B" writes and checks half A's columns.
  const bool half_b = (c.half == "2" || c.half == "B") &&
                      carcass.value("UTILIZA_DESCLASSIFICACAO_BANDA").as_integer() == 1;
  const char* classified = half_b ? "CLASSIFICADO_BANDA_B" : "CLASSIFICADO";
  if (carcass.value(classified).as_integer() == 1)
    throw frame::Error("<Registro Abate para Data Abate(" + day_text(c.day) +
                           ") , Sequencia Abate (" + std::to_string(c.sequence) + ") e Banda (" +
                           (half_b ? "B" : "A") +
                           ") já Classificado no Ponto de Controle Classificação Final>",
                       frame::ErrorKind::Conflict);
  // The column list is built only from fixed texts; code, quality and id travel as bound
  // parameters.
  const std::string columns = half_b ? std::string("ID_CLASSIFICACAO_AUTO_B = :CODIGO") +
                                           (derives_quality ? ", ID_QUALIDADE_B = :QUALIDADE" : "")
                                     : std::string("ID_CLASSIFICACAO_AUTO = :CODIGO") +
                                           (derives_quality ? ", ID_QUALIDADE = :QUALIDADE" : "");
  db::Params params{{"CODIGO", db::Value(c.code)}, {"ID", carcass.value("ID_REGISTRO_ABATE")}};
  if (derives_quality) params["QUALIDADE"] = quality;
  connection_->execute(
      "UPDATE zenda_pec.registro_abate SET " + columns + " WHERE ID_REGISTRO_ABATE = :ID", params);
}

ordered_json TAbate::updateClassificacaoAutomatica(const ordered_json& body,
                                                   frame::CallContext& call) {
  ordered_json answer;
  db::Connection* db = nullptr;
  try {
    db = &connection_.get();
    // Every write happens inside this transaction, which is committed only after the
    // classification succeeded. Any failure rolls it back in the handler below, provided the
    // connection was obtained.
    db->start_transaction();
    AutoClassification c;
    // empresa is optional; when it is missing, c.company keeps the value AutoClassification gives
    // it.
    if (const auto empresa = member_text(body, "empresa")) c.company = integer_of(*empresa);
    // The other five members must all be present before any is converted, even imagem, which is
    // not read further here.
    for (const char* name : {"dt_abate", "nr_banda", "nr_sequencial", "classificacao", "imagem"})
      if (!member_text(body, name))
        throw frame::Error(
            std::string("<Erro na estrutura do arquivo JSON. Campo [") + name + "] não localizado>",
            frame::ErrorKind::BadArgument);
    c.day = regional_date(*member_text(body, "dt_abate"));
    c.sequence = integer_of(*member_text(body, "nr_sequencial"));
    c.half = *member_text(body, "nr_banda");
    c.code = integer_of(*member_text(body, "classificacao"));
    classify_automatically(c);
    db->commit();
    answer = abate::classificacao_answer("Classificação Automatica registrada com sucesso", 200);
    call.set_status(200);
  } catch (const std::exception& e) {
    if (db) db->rollback_all();
    const std::string message = frame::message_of(e);
    // The operator gets only the text between the message's first brackets, with code 400, while
    // the full message goes into the status reason.
    answer = abate::classificacao_answer(abate::text_between_brackets(message), 400);
    call.set_status(400);
    call.set_reason(message);
  }
  // The object is the whole body, without the call contract's wrapper.
  call.set_content_type("application/json");
  call.set_raw_body(answer.dump());
  return answer;
}

}  // namespace services
