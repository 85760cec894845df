// tarvos --check-queries against a configured test plant database: a sound
// catalogue passes, a broken statement is printed with the database's message,
// a refused password is reported.
#include "host/standalone/check_queries.h"

#include <gtest/gtest.h>

#include <sstream>

#include "frame/query_catalogue.h"
#include "services/registry.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace {

class CheckQueries : public ::testing::Test {
 protected:
  // config.ini names the test alias both as the server's database and in [Databases], pointing at
  // the test database file.
  CheckQueries() {
    dir.write_file("config.ini", "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                     "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                     database.path() + "\n");
  }
  int run(const frame::ServiceRegistry& registry, const std::string& password) {
    // The newline makes the password one line of input, as it would arrive from standard input.
    std::istringstream in(password + "\n");
    return host::check_queries(registry, dir.path() + "/config.ini", test_support::kTestUser, in,
                               out);
  }
  test_support::TestDatabase database;
  test_support::TempDir dir;
  std::ostringstream out;
};

// The modules' statements carry the problems the catalogue test knows of
// (services/query_catalogue_test.cpp); each is printed on a line of its own.
TEST_F(CheckQueries, TheModulesStatementsAreCheckedAndTheirKnownProblemsPrinted) {
  EXPECT_EQ(run(services::registry(), test_support::kTestPassword), 1) << out.str();
  // Prepending a newline lets the search require the problem to begin a line, including the first
  // line of the output.
  EXPECT_NE(("\n" + out.str()).find("\nTAbate.qRegistroAbteOcorrencia: key fields differ"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find(" statements checked, 3 problems\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("cannot check"), std::string::npos) << out.str();
}

TEST_F(CheckQueries, ABrokenStatementIsPrintedWithTheDatabasesMessage) {
  // The registry keeps a pointer to the catalogue, so the catalogue is static to stay alive for as
  // long as the registration can be used.
  static frame::QueryCatalogue catalogue;
  static const frame::QueryDef& broken =
      catalogue.add({.name = "qQuebrada", .sql = "select NADA from zenda_pec.raca"});
  (void)broken;
  frame::ServiceRegistry registry;
  registry.add({.name = "TQuebrado",
                .factory = [](frame::ModuleContext&) -> std::unique_ptr<frame::ServiceModule> {
                  return nullptr;
                },
                .queries = &catalogue});
  EXPECT_EQ(run(registry, test_support::kTestPassword), 1);
  EXPECT_NE(out.str().find("TQuebrado.qQuebrada: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("NADA"), std::string::npos) << out.str();
  // Exactly one statement is registered, so the summary reads one checked and one problem.
  EXPECT_NE(out.str().find("1 statements checked, 1 problems"), std::string::npos) << out.str();
}

TEST_F(CheckQueries, ARefusedPasswordIsReported) {
  // The database refuses the login, the connection throws, and check_queries reports it instead of
  // listing statements.
  EXPECT_EQ(run(services::registry(), "errada"), 1);
  EXPECT_NE(out.str().find("cannot check the statements: "), std::string::npos) << out.str();
}

}  // namespace
