// Every statement of every module prepares on the test plant database, and
// its declared fields, key fields and update table agree with the database.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "frame/query_catalogue.h"
#include "frame/query_check.h"
#include "services/registry.h"
#include "tests/support/test_database.h"

namespace {

// What the check reports and the plant's terminals live with, each for its
// reason; anything else it reports fails the test.
const struct {
  const char* statement;
  const char* problem;
} kKnown[] = {
    // Second copies of r.id_tipificacao and r.classificado, written under their
    // own names: the database refuses a change set that changes them, so
    // terminals must not.
    {"TAbate.qRegistroAbate", "field ID_DESTINO is written or located by column ID_DESTINO"},
    {"TAbate.qRegistroAbate",
     "field REGISTRO_ABATE_CLASS is written or located by column REGISTRO_ABATE_CLASS"},
    // Occurrences are located by their carcass alone: a change applies only
    // while the carcass has exactly one occurrence row.
    {"TAbate.qRegistroAbteOcorrencia", "key fields differ from the primary key"},
};

TEST(QueryCatalogues, EveryStatementMatchesTheTestPlantDatabase) {
  test_support::TestDatabase database;
  auto connection = database.connect();
  std::set<std::size_t> seen;
  for (const auto& p : frame::check_queries(*connection, services::registry())) {
    const std::string statement = p.module + "." + p.query;
    bool known = false;
    for (std::size_t k = 0; k < std::size(kKnown); ++k)
      if (statement == kKnown[k].statement && p.message.find(kKnown[k].problem) == 0) {
        known = true;
        seen.insert(k);
      }
    if (!known) ADD_FAILURE() << statement << ": " << p.message;
  }
  // A known problem that is mended leaves the list.
  EXPECT_EQ(seen.size(), std::size(kKnown));
}

TEST(QueryCatalogues, ModulesWithStatementsListThemUnderDistinctNames) {
  for (const char* module : {"TMarvane", "TAbate"}) {
    const frame::ServerClass* c = services::registry().find(module);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->queries, nullptr) << module;
    std::set<std::string> names;
    for (const auto& def : c->queries->definitions())
      EXPECT_TRUE(names.insert(def.name).second) << module << " names " << def.name << " twice";
    EXPECT_FALSE(names.empty()) << module;
  }
  // The statements only ApplyChanges runs are listed too.
  EXPECT_NE(services::registry().find("TAbate")->queries->find("qBuscaRegistroAbate"), nullptr);
}

}  // namespace
