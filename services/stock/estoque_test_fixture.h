// Test fixture of the stock module: a test plant database seeded with the
// stock of services/stock/cases/seed.sql, a server over it, calls that decode
// result lists, change sets built as a terminal builds them, and reads of the
// database behind the server.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace estoque_test {

class EstoqueTest : public ::testing::Test {
 protected:
  EstoqueTest() { sql(test_support::read_seed_file("services/stock/cases/seed.sql")); }

  void sql(const std::string& script) {
    auto conn = database.connect();
    test_support::run_sql(*conn, script);
  }
  // The first column of every row of a statement, as text ("" for null).
  std::vector<std::string> read(const std::string& statement) {
    auto conn = database.connect();
    std::vector<std::string> values;
    for (const auto& row : conn->query(statement).rows)
      values.push_back(row.at(0).is_null() ? "" : row.at(0).as_text());
    return values;
  }

  test_support::TestDatabase database;
  test_support::TestServer server{services::registry(),
                                  "[Server]\nDatabase=" + std::string(test_support::kTestAlias) +
                                      "\n[Databases]\n" + test_support::kTestAlias + "=" +
                                      database.path() + "\n"};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
  httplib::Headers session;

  httplib::Result get(const std::string& path) {
    auto r = client->Get(("/datasnap/rest/TEstoque/" + path).c_str(), session);
    keep_session(r);
    return r;
  }
  // The named table of a read.
  frame::Table table(const std::string& path, const std::string& name) {
    auto r = get(path);
    EXPECT_TRUE(r && r->status == 200) << path << " " << (r ? r->body : "");
    if (!r || r->status != 200) return {};
    const auto list = frame::table_list_from_json(
        nlohmann::ordered_json::parse(r->body)["result"][0], frame::CodecLimits{});
    const frame::Table* t = frame::find_table(list, name);
    EXPECT_NE(t, nullptr) << path;
    return t ? *t : frame::Table{};
  }
  // Posts a delta list as a terminal does.
  httplib::Result apply(const frame::TableList& list) {
    auto r = client->Post("/datasnap/rest/TEstoque/%22ApplyChanges%22", session,
                          frame::delta_list_to_json(list, 1).dump(), "application/json");
    keep_session(r);
    return r;
  }

  // A change set of the rows of `read` whose `key` is `id`, edited.
  static frame::Table edited(const frame::Table& read, const std::string& name,
                             const std::string& key, std::int64_t id,
                             const std::map<std::string, db::Value>& edits) {
    frame::Table changes = read;
    changes.name = name;
    changes.rows.clear();
    const int k = read.field_index(key);
    for (const auto& row : read.rows) {
      if (row.current[static_cast<std::size_t>(k)].as_integer() != id) continue;
      frame::Row r{frame::RowState::Modified, row.current, row.current};
      for (const auto& [field, value] : edits)
        r.current[static_cast<std::size_t>(changes.field_index(field))] = value;
      changes.rows.push_back(std::move(r));
    }
    changes.changes.clear();
    for (std::size_t i = 0; i < changes.rows.size(); ++i) changes.changes.push_back(i);
    return changes;
  }
  // A change set of new rows with the given columns.
  static frame::Table inserted(const std::string& name, const std::vector<std::string>& fields,
                               const std::vector<std::vector<db::Value>>& rows) {
    frame::Table t;
    t.name = name;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const db::Value& sample = rows.empty() ? db::Value() : rows.front().at(i);
      t.fields.push_back(
          {.name = fields[i], .type = sample.is_null() ? db::DataType::Text : sample.type()});
    }
    for (const auto& values : rows) {
      t.changes.push_back(t.rows.size());
      t.rows.push_back({frame::RowState::Inserted, values, {}});
    }
    return t;
  }

 private:
  void keep_session(const httplib::Result& r) {
    if (r && session.empty()) session = {{"Pragma", "dssession=" + test_support::session_of(r)}};
  }
};

}  // namespace estoque_test
