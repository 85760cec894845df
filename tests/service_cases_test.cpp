// The service-case runner itself: malformed case files are refused with their
// line, and a case whose answer differs fails with its id.
#include "tests/support/service_cases.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "services/registry.h"

namespace {

using test_support::parse_case_file;

// Each malformed text is paired with a fragment of its expected error, which names the file and
// the offending line, for example "x.case:3" for a bad verb on the third line.
TEST(ServiceCaseFiles, MalformedFilesAreRefusedWithTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"--- call\nGET TAbate/GetTabelas\n", "x.case:1: section before the first"},
      {"=== case a\n--- call\nFETCH TAbate/GetTabelas\n", "x.case:3: the verb is"},
      {"=== case a\n--- call\nGET\n", "x.case:3: a call is"},
      {"=== case a\n--- expect tables\n", "x.case:2: \"expect tables\" before a call"},
      {"=== case a\n--- call\nGET TAbate/X\n--- expect nothing\n", "x.case:4: unknown expectation"},
      {"=== case a\nstray text\n", "x.case:2: text outside a section"},
      {"=== case a\n--- call\n\n", "x.case: case a: empty call"},
  };
  // Every malformed text must throw std::runtime_error, and acceptance counts as a failure. The
  // empty call is reported by case id rather than by line, because it is found only once the case
  // ends.
  for (const auto& c : cases) {
    try {
      parse_case_file(c.text, "x.case");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A well-formed file: lines starting with "#" are skipped, the id is the text before the colon
  // and the title the text after it, and each section's text keeps its trailing newline, as the
  // seed and body checks show.
  const auto parsed = parse_case_file(
      "# comment\n=== case a.b: title\n--- seed\nINSERT 1;\n--- call\nPOST TAbate/%22X%22\n"
      "--- body\n{\"a\":1}\n--- expect result\n[]\n",
      "x.case");
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].id, "a.b");
  EXPECT_EQ(parsed[0].title, "title");
  EXPECT_EQ(parsed[0].seed, "INSERT 1;\n");
  ASSERT_EQ(parsed[0].calls.size(), 1u);
  EXPECT_EQ(parsed[0].calls[0].verb, "POST");
  EXPECT_EQ(parsed[0].calls[0].body, "{\"a\":1}\n");
}

// The case is wrong in five ways on purpose; the runner collects every mismatch instead of
// stopping at the first.
TEST(ServiceCaseFiles, AnAnswerThatDiffersFailsNamingTheCase) {
  const auto cases = parse_case_file(
      "=== case marvane.data: wrong on purpose\n"
      "--- seed\n"
      "INSERT INTO zenda.empresas_permitidas (USUARIO, CODIGO_EMPRESA) VALUES ('TARVOS', 1);\n"
      "INSERT INTO zenda_fis.empresa (CODIGO_EMPRESA, NOME_FANTASIA) VALUES (1, 'Matriz');\n"
      "--- call\nGET TMarvane/GetEmpresa\n--- expect tables\n"
      "qEmpresa: CODIGO_EMPRESA\n2\n\n"
      "--- call\nGET TMarvane/SetEmpresa/1\n--- expect result\n[1]\n"
      "--- call\nGET TMarvane/NaoExiste\n--- expect error\n500 outra mensagem\n"
      "--- call\nGET TMarvane/GetEmpresa\n--- expect tables\nqEmpresa: NADA\n",
      "x.case");
  ASSERT_EQ(cases.size(), 1u);
  const auto problems = test_support::run_service_case(services::registry(), cases[0], "");
  // Five problems are expected: a wrong value (1, expected 2), a result other than [1], a
  // different error message, a missing column NADA, and 1 row where the header-only expectation
  // means 0 rows.
  ASSERT_EQ(problems.size(), 5u);
  EXPECT_NE(problems[0].find("marvane.data (x.case:6): qEmpresa row 1 CODIGO_EMPRESA = 1, "
                             "expected 2"),
            std::string::npos)
      << problems[0];
  EXPECT_NE(problems[1].find("expected result [1]"), std::string::npos) << problems[1];
  // The expected text "outra mensagem" differs from the actual error, so the problem quotes the
  // server's own message.
  EXPECT_NE(problems[2].find("method not found"), std::string::npos) << problems[2];
  EXPECT_NE(problems[3].find("qEmpresa has no NADA"), std::string::npos) << problems[3];
  EXPECT_NE(problems[4].find("qEmpresa has 1 rows, expected 0"), std::string::npos) << problems[4];
}

}  // namespace
