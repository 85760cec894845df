// TMarvane's login and company context over HTTP.
#include <fstream>

#include "frame/table_list_codec.h"
#include "services/general/marvane_test_fixture.h"
#include "web/session_manager.h"

namespace {

using marvane_test::config_for;
using marvane_test::json;
using marvane_test::Terminal;

// TARVOS may use companies 1 and 12 but not 7, which belongs to another user. Company 12 has a
// NULL RAZAO_SOCIAL, so the tests cover both the USER filter and null text.
constexpr const char* kCompanies = R"SQL(
INSERT INTO zenda_fis.empresa (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) VALUES (1, 'Frigorífico Um Ltda', 'Matriz');
INSERT INTO zenda_fis.empresa (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) VALUES (12, NULL, 'Filial');
INSERT INTO zenda_fis.empresa (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) VALUES (7, 'Outra S.A.', 'Outra');
INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('TARVOS', 1);
INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('TARVOS', 12);
INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('NINGUEM', 7)
)SQL";

// Each test gets a freshly seeded database and a server whose config.ini names an alias that is
// not mapped to any database.
class TMarvaneLogin : public ::testing::Test {
 protected:
  TMarvaneLogin() {
    auto connection = database.connect();
    test_support::run_sql(*connection, kCompanies);
  }
  // Overwrites config.ini in the module's directory so that the session's alias maps to the test
  // database. LoginMarvane reads this file again at login.
  void write_config(const std::string& alias) {
    std::ofstream(server.module_dir() + "/config.ini") << config_for(database, "", alias);
  }

  test_support::TestDatabase database;
  // The session opens on an alias no database answers to.
  test_support::TestServer server{services::registry(), config_for(database, "", "NENHUM")};
};

// The session opens on NENHUM, so the first call fails with an error that names that alias. After
// the file is rewritten, login reconnects and the same terminal reads the date.
TEST_F(TMarvaneLogin, LoginReadsTheAliasFromTheModulesSettingsFileAndReconnects) {
  Terminal terminal(server, test_support::kTestUser, test_support::kTestPassword);
  const std::string refused = terminal.call("/datasnap/rest/TMarvane/GetDate", 500)["error"];
  EXPECT_NE(refused.find("NENHUM"), std::string::npos) << refused;

  // The file beside the module is read anew at login, whatever the process's
  // working directory holds.
  write_config(test_support::kTestAlias);
  // A void method answers with an empty result array.
  EXPECT_EQ(terminal.call("/datasnap/rest/TMarvane/LoginMarvane/TARVOS/tarvos-teste"),
            json::parse(R"({"result":[]})"));
  EXPECT_EQ(terminal.call("/datasnap/rest/TMarvane/GetDate")["result"].size(), 1u);
}

// The refused password stays stored in the session, so a different module's first connect fails
// with the same database message.
TEST_F(TMarvaneLogin, WrongPasswordFailsWithTheDatabaseMessageAndStaysInTheSession) {
  write_config(test_support::kTestAlias);
  Terminal terminal(server, test_support::kTestUser, test_support::kTestPassword);
  const json refused = terminal.call("/datasnap/rest/TMarvane/LoginMarvane/TARVOS/errada", 500);
  EXPECT_EQ(refused["error"], "ORA-01017: invalid username/password; logon denied");
  // Another module's first connect uses the session's (wrong) values; the
  // read fails as its result is opened, and answers the same envelope.
  EXPECT_EQ(terminal.call("/datasnap/rest/TAbate/GetMotivosDesclassificacao", 500)["error"],
            "ORA-01017: invalid username/password; logon denied");

  // Logging in as the second user works, and because that user has no permitted company, Empresas
  // answers one empty array.
  terminal.call("/datasnap/rest/TMarvane/LoginMarvane/OPERADOR/operador-teste");
  EXPECT_EQ(terminal.call("/datasnap/rest/TMarvane/Empresas"), json::parse(R"({"result":[[]]})"));
}

// config.ini is never rewritten here, so success shows that the alias in the URL is used directly.
// An unmapped alias fails, and the error names it.
TEST_F(TMarvaneLogin, DesktopLoginTakesTheAliasFromItsArgument) {
  Terminal terminal(server, test_support::kTestUser, test_support::kTestPassword);
  terminal.call("/datasnap/rest/TMarvane/LoginMarvaneDesktop/TARVOS/tarvos-teste/TESTE");
  EXPECT_EQ(terminal.call("/datasnap/rest/TMarvane/Empresas")["result"][0].size(), 2u);
  const std::string unknown = terminal.call(
      "/datasnap/rest/TMarvane/LoginMarvaneDesktop/TARVOS/tarvos-teste/OUTRA", 500)["error"];
  EXPECT_NE(unknown.find("OUTRA"), std::string::npos) << unknown;
}

TEST_F(TMarvaneLogin, CompaniesOfTheConnectedUserOnly) {
  write_config(test_support::kTestAlias);
  Terminal terminal(server, test_support::kTestUser, test_support::kTestPassword);

  // Company 1 becomes "01 - Matriz" through the FM00 format. The NULL RAZAO_SOCIAL of company 12
  // becomes "" because null text is sent as an empty string. Company 7 is absent.
  const json companies = terminal.call("/datasnap/rest/TMarvane/Empresas")["result"][0];
  EXPECT_EQ(companies, json::parse(R"([
      {"codigo_empresa":1,"razao_social":"Frigorífico Um Ltda","nome_fantasia":"01 - Matriz"},
      {"codigo_empresa":12,"razao_social":"","nome_fantasia":"12 - Filial"}])"));

  // GetEmpresa answers an encoded table list, and it is decoded here to check its name, fields and
  // rows.
  const frame::TableList list = frame::table_list_from_json(
      terminal.call("/datasnap/rest/TMarvane/GetEmpresa")["result"][0], {});
  ASSERT_EQ(list.size(), 1u);
  const frame::Table& table = list[0].table;
  EXPECT_EQ(list[0].name, "qEmpresa");
  ASSERT_EQ(table.fields.size(), 3u);
  EXPECT_EQ(table.fields[2].name, "NOME_FANTASIA");
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0].current[2], db::Value("01 - Matriz"));

  // A user with no permitted company gets one empty table under the same name.
  Terminal operador(server, test_support::kSecondUser, test_support::kSecondPassword);
  const frame::TableList none = frame::table_list_from_json(
      operador.call("/datasnap/rest/TMarvane/GetEmpresa")["result"][0], {});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].name, "qEmpresa");
  EXPECT_TRUE(none[0].table.rows.empty());
}

// SetEmpresa does not validate its input: numeric and non-numeric text are stored as given.
TEST_F(TMarvaneLogin, SetEmpresaStoresAnyTextInTheSession) {
  Terminal terminal(server, test_support::kTestUser, test_support::kTestPassword);
  for (const char* code : {"12", "não é número"}) {
    terminal.call(std::string("/datasnap/rest/TMarvane/SetEmpresa/") +
                  (code[0] == '1' ? code : "n%C3%A3o%20%C3%A9%20n%C3%BAmero"));
    // The server-side session is found by the id that the terminal captured from its first answer.
    auto session = server.container().sessions().find(terminal.session_id());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->data().get("codigo_empresa"), code);
  }
}

}  // namespace
