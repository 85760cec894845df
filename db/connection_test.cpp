// The start-up check of a database alias: what keeps its file from serving.
#include "db/connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_database.h"

namespace {

TEST(DatabaseProblem, NamesAMissingFileADirectoryAndAFileThatIsNotADatabase) {
  test_support::TestDatabase database;
  const std::filesystem::path folder = std::filesystem::path(database.path()).parent_path();
  // Fixtures in the test database's own folder: a text file, an empty file and a directory, one
  // for each problem.
  std::ofstream(folder / "notas.txt") << "not a database\n";
  std::ofstream(folder / "vazio.db");
  std::filesystem::create_directory(folder / "pasta.db");

  // Relative paths resolve against base_dir; sumida.db is never created, and NENHUMA is left out
  // so its lookup fails as unconfigured.
  db::Directory directory{.aliases = {{"BOA", database.path()},
                                      {"SUMIDA", "sumida.db"},
                                      {"PASTA", "pasta.db"},
                                      {"TEXTO", "notas.txt"},
                                      {"VAZIA", "vazio.db"}},
                          .base_dir = folder.string()};
  struct Case {
    const char* alias;
    const char* problem;  // the end of the message; empty: usable
  };
  for (const Case c :
       {Case{"BOA", ""}, Case{"SUMIDA", "does not exist"}, Case{"PASTA", "is a directory"},
        Case{"TEXTO", "is not a database"}, Case{"VAZIA", "is not a database"},
        Case{"NENHUMA", "is not configured (config.ini, section [Databases])"}}) {
    const std::string problem = db::database_problem(c.alias, directory);
    const std::string expected = c.problem;
    // The assert keeps the start of the substr inside the message; a negative difference would
    // wrap around and make substr throw out_of_range.
    ASSERT_GE(problem.size(), expected.size()) << c.alias << ": " << problem;
    // Only the end of the message is compared, e.g. "... is a directory" for PASTA.
    EXPECT_EQ(problem.substr(problem.size() - expected.size()), expected) << c.alias;
    if (!expected.empty()) {
      // Every reported problem must also name the alias it belongs to.
      EXPECT_NE(problem.find(c.alias), std::string::npos) << problem;
    }
  }
}

}  // namespace
