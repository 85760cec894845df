// Service behaviour tests written as data. A case file (*.case, one folder per
// module) holds one or more cases; each runs on a fresh copy of the test plant
// database, seeded with the folder's seed.sql (when present) and its own seed,
// through a real server, in one session:
//
//   === case abate.cracha.dia-errado: a badge of another day is refused
//   --- seed
//   INSERT INTO zenda_pec.registro_abate (...) VALUES (...);
//   --- call
//   GET TAbate/GetCracha/1/25%2F12%2F2026/12324122026
//   --- expect error
//   500 Data do Crachá é inválida
//
// A call is "VERB Class/Method/arguments..." (the path after /datasnap/rest/,
// percent-encoded as a terminal sends it); a POST or PUT takes its JSON body
// from a "--- body" section. Each call is followed by what it must answer:
//   --- expect error      one line: status and the "error" text
//   --- expect result     one line: the "result" array as JSON, e.g. []
//   --- expect tables     per table "name: COLUMN, COLUMN" then one line per
//                         row, values separated by " | " (null for NULL);
//                         the listed columns and the rows must match exactly,
//                         in order; a blank line ends a table
// Lines starting with "#" are comments. The case id (after "=== case") is
// named in every failure, so `grep -rn <id>` finds the case.
#pragma once

#include <string>
#include <vector>

#include "frame/service.h"

namespace test_support {

struct CaseCall {
  std::string verb;
  std::string path;
  std::string body;
  enum class Expect { Error, Result, Tables } expect = Expect::Result;
  std::string expected;  // the section's text
  int line = 0;          // of the call, for messages
};

struct ServiceCase {
  std::string id;
  std::string title;
  std::string file;
  std::string seed;
  std::vector<CaseCall> calls;
};

// A seed file of the source tree (path relative to its root) without its
// comment lines ("-- ..."), ready for run_sql.
std::string read_seed_file(const std::string& path);

// Parses a case file; throws std::runtime_error naming the file and line of a
// malformed section.
std::vector<ServiceCase> parse_case_file(const std::string& text, const std::string& file);

// Runs one case; answers one message per mismatch (empty when it passes).
std::vector<std::string> run_service_case(const frame::ServiceRegistry& registry,
                                          const ServiceCase& c, const std::string& folder_seed);

// Runs every *.case file of a folder of the source tree (e.g.
// "services/slaughter/cases") and reports each mismatch as a test failure;
// answers the number of cases run.
int run_case_folder(const frame::ServiceRegistry& registry, const std::string& folder);

}  // namespace test_support
