// Every statement of every module prepares on the test plant database, and
// its declared fields, key fields and update table agree with the database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "db/connection.h"
#include "db/statement_parameters.h"
#include "frame/module_connection.h"
#include "frame/query_catalogue.h"
#include "frame/query_check.h"
#include "frame/settings.h"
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

// A column the plant reads as a date: DATA_*, *_DATA_*, VALIDADE, the
// chamber's last entry and exit. Day counts and descriptions are not dates.
bool names_a_date(const std::string& name) {
  static const std::regex date(R"((^|_)(DATA|DT)(_|$)|^ULTIMA_(ENTRADA|SAIDA)_CAMARA$)");
  static const std::regex not_date(
      R"(^(DIAS|QTDE|QUANTIDADE|DESCRICAO|USUARIO|ID|UTILIZA|OBRIGA)_)");
  return std::regex_search(name, date) && !std::regex_search(name, not_date);
}

// Columns named like dates that are not: a text the statement formats
// itself, or a flag.
const std::set<std::string> kDatesAsText = {
    "TExpedicao.tEstornoRecepcao.DATA_ETIQUETA",  // TO_CHAR(..., 'DD/MM/YYYY')
    "TProducao.tVerificaDestino.DATA_ABATE",      // the destination's slaughter-date rule flag
};

bool is_day_number(const db::Value& v) {
  double d = 0;
  if (v.is_number()) {
    d = v.as_double();
  } else if (v.is_text()) {
    char* end = nullptr;
    d = std::strtod(v.text().c_str(), &end);
    if (v.text().empty() || *end != '\0') return false;
  } else {
    return false;
  }
  return d >= 2415020.5 && d < 2524593.5;  // 1900 to 2200
}

// Dates that come out of expressions (MAX of a date, NVL of dates, TO_DATE, a
// scalar sub-query) travel as dates: every catalogued query runs on the demo
// database, and no date column, declared or not, comes out as a number or as
// the text of a day number.
TEST(QueryCatalogues, DatesTravelAsDatesInEveryStatement) {
  test_support::DemoDatabase demo;
  db::Directory directory;
  directory.aliases["DEMO"] = demo.path();
  auto connection = db::connect({"DEMO", "DEMO", "demo"}, directory);
  connection->execute(frame::role_statement(frame::ServerSettings{}.role_password));
  connection->execute("begin zenda.set_nls_parameters; end;");
  std::size_t checked = 0;
  for (const frame::ServerClass& c : services::registry().classes()) {
    if (!c.queries) continue;
    for (const frame::QueryDef& def : c.queries->definitions()) {
      const std::string first = def.sql.substr(0, def.sql.find_first_of(" \n("));
      if (first != "SELECT" && first != "select" && first != "WITH" && first != "with") continue;
      const std::string where = c.name + "." + def.name;
      std::vector<db::Column> columns;
      try {
        columns = connection->describe(def.sql);
      } catch (const db::Error&) {
        continue;  // the statement check reports it
      }
      for (db::Column& column : columns) {
        for (const frame::FieldDef& f : def.fields)
          if (f.name == column.name && f.type != db::DataType::Unknown) column.type = f.type;
        if (!names_a_date(column.name)) continue;
        ++checked;
        const std::string name = where + "." + column.name;
        EXPECT_TRUE(column.type == db::DataType::DateTime || kDatesAsText.count(name))
            << name << " is typed " << static_cast<int>(column.type);
      }
      // Every parameter null: the rows a statement still answers carry no day numbers.
      db::Params params;
      for (const auto& name : db::statement_parameters(def.sql)) params[name] = db::Value();
      db::ResultSet rs;
      try {
        rs = connection->query(def.sql, params);
      } catch (const db::Error&) {
        continue;
      }
      for (const auto& row : rs.rows)
        for (std::size_t i = 0; i < row.size(); ++i)
          EXPECT_FALSE(rs.columns[i].type != db::DataType::DateTime && is_day_number(row[i]))
              << where << "." << rs.columns[i].name << " holds " << row[i].as_text();
    }
  }
  EXPECT_GT(checked, 0u);  // the name rule still finds the date columns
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
