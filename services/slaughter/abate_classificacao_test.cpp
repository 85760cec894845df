// Automatic classification intake over HTTP: the device's JSON posted to
// ClassificacaoAutomatica, the answer object byte for byte, and the carcass
// row read back after each post.
#include "db/value.h"
#include "services/slaughter/abate_classificacao_answer.h"
#include "services/slaughter/abate_test_fixture.h"
#include "web/url.h"

namespace {

using abate_test::AbateTest;

// Today's carcasses: sequence 1 in companies 1 (40) and 2 (41, half A
// finally classified); sequence 2 only in company 2 (42, half B finally
// classified). Company 2 classifies halves apart; company 1 does not.
const char* const kIntakeDay = R"SQL(
INSERT INTO zenda_pec.qualidade_carcaca (ID_QUALIDADE_CARCACA, DESCRICAO, ID_CLASSIFICACAO) VALUES (1, 'Magra', 10);
INSERT INTO zenda_pec.qualidade_carcaca (ID_QUALIDADE_CARCACA, DESCRICAO, ID_CLASSIFICACAO) VALUES (2, 'Gorda', 20);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, CLASSIFICADO, CLASSIFICADO_BANDA_B, ID_QUALIDADE) VALUES (40, TRUNC(SYSDATE), 1, 1, 1, 0, 0, 7);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, CLASSIFICADO, CLASSIFICADO_BANDA_B) VALUES (41, TRUNC(SYSDATE), 1, 3, 2, 1, 0);
INSERT INTO zenda_pec.registro_abate (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, CLASSIFICADO, CLASSIFICADO_BANDA_B) VALUES (42, TRUNC(SYSDATE), 2, 3, 2, 0, 1)
)SQL";

// Each test starts from the carcasses of kIntakeDay and talks to the service through send, which
// reuses one session for all of a test's posts; carcass then reads back what the posts stored.
class AutomaticClassification : public AbateTest {
 protected:
  // Loads the day's rows before any post, then keeps today's date as dd/mm/yyyy, the form intake
  // sends in dt_abate and the service repeats in its messages. %02d and %04d pad day, month and
  // year, giving ten characters for a four-digit year.
  AutomaticClassification() {
    sql(kIntakeDay);
    const auto p = db::DateTime::now().parts();
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", p.day, p.month, p.year);
    today = text;
  }

  // Runs a script on a new connection. Besides the constructor, tests use it to change company
  // parameters before posting.
  void sql(const std::string& script) {
    auto conn = database.connect();
    test_support::run_sql(*conn, script);
  }
  // The carcass's automatic codes and qualities, "A/B/QA/QB" ("" for null).
  std::string carcass(int id) {
    auto conn = database.connect();
    // Reads four columns in a fixed order: A code, B code, A quality, B quality. rows.at(0) throws
    // when no carcass has this id, so the helper only suits ids from kIntakeDay.
    const auto rs = conn->query(
        "SELECT ID_CLASSIFICACAO_AUTO, ID_CLASSIFICACAO_AUTO_B, ID_QUALIDADE, ID_QUALIDADE_B "
        "FROM zenda_pec.registro_abate WHERE ID_REGISTRO_ABATE = :ID",
        {{"ID", db::Value(id)}});
    std::string out;
    // Joins the columns with '/' and leaves nulls empty. A fresh carcass 40 (no codes,
    // ID_QUALIDADE 7) reads "//7/", and 41 reads "///".
    for (std::size_t i = 0; i < rs.rows.at(0).size(); ++i)
      out += (i ? "/" : "") + text(rs.rows.at(0)[i]);
    return out;
  }
  // Null becomes "" so that the position between slashes, not a placeholder word, tells which
  // column is empty.
  static std::string text(const db::Value& v) { return v.is_null() ? "" : v.as_text(); }

  // What the service answered. It stays at its defaults (status 0, empty texts) when the request
  // itself failed.
  struct Answer {
    int status = 0;
    std::string reason;
    std::string body;
  };
  Answer send(const std::string& body) {
    // Every post goes to the same endpoint as JSON. session starts empty, so the first post opens
    // a session.
    auto r = client->Post("/datasnap/rest/TAbate/ClassificacaoAutomatica", session, body,
                          "application/json");
    // A failed request records a test failure but returns an empty Answer, so the caller's checks
    // still run and fail on status 0 instead of using a null result.
    EXPECT_TRUE(r);
    if (!r) return {};
    if (session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
    return {r->status, r->reason, r->body};
  }
  // A device post with the members given ("" leaves one out).
  std::string intake(const std::string& empresa, const std::string& sequencial,
                     const std::string& banda, const std::string& codigo) {
    // ordered_json keeps members in insertion order, so the dump is byte-stable: empresa (when
    // given), dt_abate, nr_sequencial, nr_banda, classificacao, imagem.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // Only empresa is dropped when empty. The other members are written even as "", and the
    // without helper removes them instead.
    if (!empresa.empty()) j["empresa"] = empresa;
    j["dt_abate"] = today;
    j["nr_sequencial"] = sequencial;
    j["nr_banda"] = banda;
    j["classificacao"] = codigo;
    // Every generated post carries the same fixed imagem value.
    j["imagem"] = "iVBORw0KGgo=";
    return j.dump();
  }
  // The 400 answer a refusal must produce, with errorCode as the string "400" and the members in
  // this order.
  static std::string error_body(const std::string& message) {
    return nlohmann::ordered_json{{"errorCode", "400"}, {"errorMessage", message}}.dump();
  }

  // Set once in the constructor and shared by intake and the expected messages.
  std::string today;
};

// Compared byte for byte with the answer body, so member names, their order and the message text
// must match exactly.
const char* const kSuccess =
    R"({"sucessCode":"200","sucessMessage":"Classificação Automatica registrada com sucesso"})";

// Until a test sets UTILIZA_CLASS_AUTO_CARCACA, posts leave ID_QUALIDADE alone: carcass 40 keeps
// quality 7 while its half A code changes.
TEST_F(AutomaticClassification, StoresTheCodeOnTheHalfAndAnswersItsOwnObject) {
  const Answer a = send(intake("1", "1", "A", "10"));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, kSuccess);
  EXPECT_EQ(carcass(40), "10//7/");

  // Company 1 does not classify halves: "B" writes half A. A second post
  // before the final classification overwrites the code.
  EXPECT_EQ(send(intake("1", "1", "B", "20")).body, kSuccess);
  EXPECT_EQ(carcass(40), "20//7/");

  // Members may come as numbers; company 2 classifies halves apart.
  EXPECT_EQ(send(R"({"empresa":2,"dt_abate":")" + today +
                 R"(","nr_sequencial":2,"nr_banda":"1","classificacao":10,"imagem":""})")
                .body,
            kSuccess);
  // nr_banda "1" names half A. Only half B of carcass 42 is finally classified, so the code lands
  // in ID_CLASSIFICACAO_AUTO and the B columns stay empty.
  EXPECT_EQ(carcass(42), "10///");
}

// With UTILIZA_CLASS_AUTO_CARCACA = 1, the quality is the qualidade_carcaca row whose
// ID_CLASSIFICACAO equals the posted code: 20 gives quality 2 and 10 gives quality 1. The quality
// is written to the same half as the code.
TEST_F(AutomaticClassification, DerivesTheQualityWhenTheCompanyUsesIt) {
  sql("UPDATE zenda_pec.parametros SET UTILIZA_CLASS_AUTO_CARCACA = 1 WHERE CODIGO_EMPRESA IN "
      "(1, 2)");
  EXPECT_EQ(send(intake("1", "1", "A", "20")).body, kSuccess);
  // Quality 7 of carcass 40 is replaced by 2, derived from code 20 on half A.
  EXPECT_EQ(carcass(40), "20//2/");
  EXPECT_EQ(send(intake("2", "1", "B", "10")).body, kSuccess);
  // Company 2 keeps halves apart, so code 10 and its quality 1 go to the B columns of carcass 41,
  // whose half A is the finally classified one.
  EXPECT_EQ(carcass(41), "/10//1");

  // A code without a quality stores nothing.
  const Answer a = send(intake("1", "1", "A", "99"));
  // Code 99 matches no quality row, so the post is refused and carcass 40 keeps the code and
  // quality of the earlier post.
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(a.body, error_body("Não localizado a Qualidade Carcaça para a Classificação (99)"));
  EXPECT_EQ(carcass(40), "20//2/");
}

// Each case must be refused with 400 and leave every carcass row as kIntakeDay left it.
TEST_F(AutomaticClassification, RefusesWhatItCannotStoreAndLeavesTheRow) {
  struct Case {
    const char* what;
    std::string body;
    std::string message;  // the answer's errorMessage
    std::string reason;   // empty: "<" + message + ">"
  };
  // Message for a finally classified half. The two % marks stand for sequence and half, filled in
  // that order by with.
  const std::string finally_classified = "Registro Abate para Data Abate(" + today +
                                         ") , Sequencia Abate (%) e Banda (%) já Classificado no "
                                         "Ponto de Controle Classificação Final";
  // Replaces the first % with seq and then the next % with half, so the order of the two replace
  // steps decides which value lands where.
  auto with = [](std::string text, const char* seq, const char* half) {
    text.replace(text.find('%'), 1, seq);
    text.replace(text.find('%'), 1, half);
    return text;
  };
  // Starts from a valid post for carcass 40 and erases the named members, so each case lacks only
  // what it names.
  auto without = [&](std::initializer_list<const char*> members) {
    auto j = nlohmann::ordered_json::parse(intake("1", "1", "A", "10"));
    for (const char* m : members) j.erase(m);
    return j.dump();
  };
  auto missing = [](const char* member) {
    return std::string("Erro na estrutura do arquivo JSON. Campo [") + member + "] não localizado";
  };
  // A null body, an empty body and a body lacking several members each report a single member:
  // dt_abate before nr_banda, and nr_banda before imagem. Sequence 2 exists only in company 2, so
  // company 1 finds nothing. Sequence 1 without empresa matches companies 1 and 2, so the company
  // is asked for. Conversion errors keep their text as the reason.
  const Case cases[] = {
      {"no dt_abate", without({"dt_abate"}), missing("dt_abate"), ""},
      {"no nr_banda nor imagem", without({"imagem", "nr_banda"}), missing("nr_banda"), ""},
      {"no nr_sequencial", without({"nr_sequencial"}), missing("nr_sequencial"), ""},
      {"no classificacao", without({"classificacao"}), missing("classificacao"), ""},
      {"no imagem", without({"imagem"}), missing("imagem"), ""},
      {"a null body", "null", missing("dt_abate"), ""},
      {"an empty body", "", missing("dt_abate"), ""},
      {"not a date",
       R"({"dt_abate":"31/02/2026","nr_sequencial":"1","nr_banda":"A","classificacao":"10","imagem":""})",
       "'31/02/2026' is not a valid date", "'31/02/2026' is not a valid date"},
      {"not an integer", intake("1", "1,5", "A", "10"), "'1,5' is not a valid integer value",
       "'1,5' is not a valid integer value"},
      {"unknown carcass", intake("1", "99", "A", "10"),
       "Não localizado o Registro Abate para Data Abate(" + today + ") e Sequencia Abate (99)", ""},
      {"carcass of another company", intake("1", "2", "A", "10"),
       "Não localizado o Registro Abate para Data Abate(" + today + ") e Sequencia Abate (2)", ""},
      {"half A finally classified", intake("2", "1", "A", "10"), with(finally_classified, "1", "A"),
       ""},
      {"half B finally classified", intake("2", "2", "B", "10"), with(finally_classified, "2", "B"),
       ""},
      {"half B as 2", intake("2", "2", "2", "10"), with(finally_classified, "2", "B"), ""},
      {"two companies without empresa", intake("", "1", "A", "10"),
       "Mais de um Registro Abate para Data Abate(" + today +
           ") e Sequencia Abate (1): informe a empresa",
       ""},
      // A message naming ERRORCODE that is no object stays a message.
      {"ERRORCODE in a member", intake("1", "ERRORCODE", "A", "10"),
       "'ERRORCODE' is not a valid integer value", "'ERRORCODE' is not a valid integer value"},
  };
  // SCOPED_TRACE labels any failing check with the case's what, since every case runs through the
  // same three checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer a = send(c.body);
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(a.body, error_body(c.message));
    // An empty reason stands for the bracketed form "<message>". web::reason_phrase turns the
    // expected text into the reason the answer should carry.
    EXPECT_EQ(a.reason, web::reason_phrase(c.reason.empty() ? "<" + c.message + ">" : c.reason));
  }
  // After every refusal, no automatic code or quality was written; 40 still holds only its quality
  // 7.
  EXPECT_EQ(carcass(40), "//7/");
  EXPECT_EQ(carcass(41), "///");
  EXPECT_EQ(carcass(42), "///");
}

// Sequence 2 exists only for company 2, so a post without empresa, or with empresa "0", still
// finds carcass 42. The second post overwrites the first code.
TEST_F(AutomaticClassification, WithoutTheCompanyTheOnlyCarcassOfTheSequenceIsClassified) {
  EXPECT_EQ(send(intake("", "2", "A", "20")).body, kSuccess);
  EXPECT_EQ(carcass(42), "20///");
  EXPECT_EQ(send(intake("0", "2", "A", "10")).body, kSuccess);
  EXPECT_EQ(carcass(42), "10///");
}

// classificacao_answer turns a text and a status code into the answer object. Codes 200 and 201
// give sucess members, and 300 and 400 give error members, with the code as a string.
TEST(AutomaticClassificationAnswer, ShapesTheText) {
  using services::abate::classificacao_answer;
  struct Case {
    const char* text;
    int code;
    const char* json;
  };
  const Case cases[] = {
      {"ok", 200, R"({"sucessCode":"200","sucessMessage":"ok"})"},
      {"criado", 201, R"({"sucessCode":"201","sucessMessage":"criado"})"},
      {"falhou", 400, R"({"errorCode":"400","errorMessage":"falhou"})"},
      {"falhou", 300, R"({"errorCode":"300","errorMessage":"falhou"})"},
      // Already an answer object: passed on as it stands.
      {R"({"errorCode":"7","errorMessage":"x"})", 400, R"({"errorCode":"7","errorMessage":"x"})"},
      {R"({"SucessMessage":"y"})", 400, R"({"SucessMessage":"y"})"},
      // Names the members but is no object: a plain message.
      {"ERRORCODE 12", 400, R"({"errorCode":"400","errorMessage":"ERRORCODE 12"})"},
      {R"(["errorCode"])", 400, R"({"errorCode":"400","errorMessage":"[\"errorCode\"]"})"},
      {R"({"errorCode":)", 400, R"({"errorCode":"400","errorMessage":"{\"errorCode\":"})"},
      // The message inside a {"message":"..."} object.
      {R"(HTTP 500: {"Message":"sem papel"})", 400,
       R"({"errorCode":"400","errorMessage":"sem papel"})"},
      {R"({"message":")", 400, R"({"errorCode":"400","errorMessage":""})"},
  };
  // Comparing dump() output checks member order as well as values. The streamed text names the
  // failing case.
  for (const Case& c : cases)
    EXPECT_EQ(classificacao_answer(c.text, c.code).dump(), c.json) << c.text;
  // text_between_brackets takes what lies between '<' and '>', the form of the refusal reasons
  // above.
  EXPECT_EQ(services::abate::text_between_brackets("ORA-20001: <sem registro> linha 3"),
            "sem registro");
  // With no '>', it keeps everything after '<'.
  EXPECT_EQ(services::abate::text_between_brackets("a < b"), " b");
  // Without '<', the whole text comes back.
  EXPECT_EQ(services::abate::text_between_brackets("sem marcas"), "sem marcas");
}

}  // namespace
