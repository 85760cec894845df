// TMarvane's notification queue over HTTP: what a posted notification leaves
// in the database, and that a failing one leaves nothing.
#include "frame/base64.h"
#include "services/general/marvane_test_fixture.h"

namespace {

using marvane_test::config_for;
using marvane_test::json;
using marvane_test::Terminal;

// The route every test in this file posts to; post() sends the notification's JSON text as the
// request body.
constexpr const char* kPath = "/datasnap/rest/TMarvane/Notificacao";

// Members are built in declaration order, so the test database exists before config_for reads it
// to configure the server, and the server exists before the terminal logs in to it.
class TMarvaneNotificacao : public ::testing::Test {
 protected:
  // Posts a notification; the answer object and the HTTP status.
  std::pair<json, int> post(const json& mensagem) {
    auto r = terminal.post(kPath, mensagem.dump());
    // No response gives a null answer and status 0, so each caller's status check fails rather
    // than reading a missing body.
    if (!r) return {json(), 0};
    const json body = json::parse(r->body);
    // The server wraps the method's answer object in a one-element "result" array; this unwraps it
    // after checking there is exactly one element.
    EXPECT_EQ(body["result"].size(), 1u) << r->body;
    return {body["result"][0], r->status};
  }
  // Counts through a separate connection, so the result reflects what the service committed, not
  // its open transaction.
  long long count(const char* table) {
    return database.connect()
        ->query(std::string("SELECT COUNT(*) FROM ") + table)
        .rows.at(0)
        .at(0)
        .as_integer();
  }

  test_support::TestDatabase database;
  test_support::TestServer server{services::registry(), config_for(database)};
  Terminal terminal{server, test_support::kTestUser, test_support::kTestPassword};
};

TEST_F(TMarvaneNotificacao, StoresAQueueRowMarkedNotSentWithTheServersValues) {
  // Several members test the server's overrides. id_notificacao and enviado are replaced.
  // sem_coluna matches no column and is dropped. chave null stays null. The number 5 goes into the
  // text column TIPO. data_envio must be in the yyyy-mm-dd hh:nn:ss form.
  const json mensagem = {{"id_notificacao", 999999},
                         {"destinatario", "qualidade@tarvos.ind.br"},
                         {"assunto", "Câmara 3"},
                         {"mensagem", "Temperatura acima de 7 °C"},
                         {"codigo_empresa", 1},
                         {"enviado", 1},
                         {"chave", nullptr},
                         {"tipo", 5},
                         {"data_envio", "2026-12-01 07:30:15"},
                         {"sem_coluna", "ignorado"},
                         {"upload_file", ""},
                         {"nome_arquivo", ""}};
  const auto [answer, status] = post(mensagem);
  EXPECT_EQ(status, 200);
  ASSERT_EQ(answer["status"], "OK") << answer;
  EXPECT_EQ(answer["message"], "");
  // The new identifier comes back as text under this key; the next lines compare it as text.
  const std::string id = answer["id_notificaoo"];
  // The sequence value replaces whatever identifier the terminal sent.
  EXPECT_NE(id, "999999");

  auto db = database.connect();
  // TRUNC(DATA_CRIACAO) - TRUNC(SYSDATE) is 0 only for a row created on the database's current
  // day. TO_CHAR gives the send date in a fixed form, whatever the session's date format is.
  const auto rows = db->query(
      "SELECT ID_NOTIFICACAO, DESTINATARIO, ASSUNTO, MENSAGEM, CODIGO_EMPRESA, ENVIADO, "
      "USUARIO_CRIACAO, TRUNC(DATA_CRIACAO) - TRUNC(SYSDATE), CHAVE, TIPO, "
      "TO_CHAR(DATA_ENVIO, 'dd/mm/yyyy hh24:mi:ss') FROM zenda.notificacao");
  ASSERT_EQ(rows.rows.size(), 1u);
  const auto& row = rows.rows[0];
  EXPECT_EQ(row[0].as_text(), id);
  EXPECT_EQ(row[1], db::Value("qualidade@tarvos.ind.br"));
  EXPECT_EQ(row[2], db::Value("Câmara 3"));
  EXPECT_EQ(row[3], db::Value("Temperatura acima de 7 °C"));
  EXPECT_EQ(row[4].as_integer(), 1);
  EXPECT_EQ(row[5].as_integer(), 0);  // not sent, whatever the terminal says
  // The creation user is the connection's user name in upper case, not anything from the message.
  EXPECT_EQ(row[6], db::Value("TARVOS"));
  EXPECT_EQ(row[7].as_integer(), 0);  // created today
  EXPECT_TRUE(row[8].is_null());
  EXPECT_EQ(row[9], db::Value("5"));  // a text column takes the text of any value
  // "2026-12-01 07:30:15" read by position gives year 2026, month 12, day 1, shown here as
  // 01/12/2026.
  EXPECT_EQ(row[10], db::Value("01/12/2026 07:30:15"));
  // Empty upload_file and nome_arquivo are both required to be present, but together they mean no
  // attachment row.
  EXPECT_EQ(count("zenda.notificacao_anexo"), 0);

  // The next notification of the session gets its own row.
  const auto [second, second_status] = post(mensagem);
  EXPECT_EQ(second_status, 200);
  // Each post draws a fresh sequence value, so posting the same message twice yields two rows.
  EXPECT_NE(second["id_notificaoo"], id);
  EXPECT_EQ(count("zenda.notificacao"), 2);
}

TEST_F(TMarvaneNotificacao, AttachmentBytesAreTheSameWithOrWithoutLineBreaks) {
  std::string bytes;
  // i*7 wraps modulo 256 when narrowed to char, for example 37*7 = 259 becomes 3. Because 7 is
  // odd, the first 256 values already cover every byte value, including zero.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 7));
  // Each pass encodes the same bytes, once broken into 76-character lines and once with line
  // length 0; both must decode to the same attachment.
  for (const std::size_t line : {std::size_t{76}, std::size_t{0}}) {
    const auto [answer, status] = post({{"assunto", "Laudo"},
                                        {"upload_file", frame::base64_encode(bytes, line)},
                                        {"nome_arquivo", "laudo.pdf"}});
    ASSERT_EQ(status, 200) << answer;
    // The lookup uses the id each answer returned, so each pass reads only the row it created.
    const auto rows = database.connect()->query(
        "SELECT ANEXO, NOME_ARQUIVO FROM zenda.notificacao_anexo WHERE ID_NOTIFICACAO = :ID",
        {{"ID", db::Value(std::int64_t{std::stoll(answer["id_notificaoo"].get<std::string>())})}});
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].blob().bytes, bytes);
    EXPECT_EQ(rows.rows[0][1], db::Value("laudo.pdf"));
  }
}

TEST_F(TMarvaneNotificacao, AFailingNotificationStoresNothingAndAnswersTheMessage) {
  // The next attachment id is taken already: the database refuses the
  // attachment row after the queue row was written.
  auto db = database.connect();
  // Drawing NEXTVAL here advances the attachment sequence. When it steps by one, the service's
  // next draw is this value plus one, which the row inserted below already holds.
  const auto next = db->query("SELECT zenda.sq_notificacao_anexo.NEXTVAL FROM DUAL")
                        .rows.at(0)
                        .at(0)
                        .as_integer() +
                    1;
  // Only the key is set; the final count expects this row to remain after every case.
  db->execute("INSERT INTO zenda.notificacao_anexo (ID_NOTIFICACAO_ANEXO) VALUES (:ID)",
              {{"ID", db::Value(next)}});

  struct Case {
    const char* what;
    json mensagem;
    std::string message;  // empty: only checked to be non-empty
  };
  // Most cases fail only after the queue row was inserted: a missing member, content without a
  // name, a name without content, bad Base64, or the refused attachment. The number and date cases
  // fail while the row is still being built.
  const std::vector<Case> cases = {
      {"number column given as text",
       {{"codigo_empresa", "1"}, {"upload_file", ""}, {"nome_arquivo", ""}},
       "[json.exception.type_error.302] type must be number, but is string"},
      {"file member missing",
       {{"assunto", "x"}, {"nome_arquivo", ""}},
       "Value 'upload_file' not found"},
      {"file name member missing",
       {{"assunto", "x"}, {"upload_file", ""}},
       "Value 'nome_arquivo' not found"},
      {"content without a name",
       {{"upload_file", "QUJD"}, {"nome_arquivo", ""}},
       "Informar o nome do arquivo anexado"},
      {"name without content",
       {{"upload_file", ""}, {"nome_arquivo", "foto.jpg"}},
       "O conteudo do arquivo \"foto.jpg\" nao foi enviado"},
      {"date not in the expected form",
       {{"data_envio", "01/12/2026"}, {"upload_file", ""}, {"nome_arquivo", ""}},
       ""},
      {"content that is not Base64", {{"upload_file", "@@@@"}, {"nome_arquivo", "a.txt"}}, ""},
      {"attachment refused by the database",
       {{"upload_file", "QUJD"}, {"nome_arquivo", "a.txt"}},
       ""},
  };
  for (const auto& c : cases) {
    const auto [answer, status] = post(c.mensagem);
    // The answer is an object rather than an error envelope, yet the status is 500 because the
    // service marks the call failed.
    EXPECT_EQ(status, 500) << c.what;
    EXPECT_EQ(answer["status"], "Erro") << c.what;
    // On failure the whole answer is replaced, so no identifier key survives from a partly stored
    // notification.
    EXPECT_FALSE(answer.contains("id_notificaoo")) << c.what;
    const std::string message = answer.value("message", "");
    if (c.message.empty())
      EXPECT_FALSE(message.empty()) << c.what;
    else
      EXPECT_EQ(message, c.message) << c.what;
    // An empty queue table after cases that failed after their insert shows the whole transaction
    // was rolled back.
    EXPECT_EQ(count("zenda.notificacao"), 0) << c.what;
  }
  EXPECT_EQ(count("zenda.notificacao_anexo"), 1);  // only the row placed above
}

}  // namespace
