// Test fixture of the slaughter module: a test plant database with a small
// slaughter day (25/12/2026) for three companies with different badge
// layouts, a server over it, and calls that decode result lists.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "frame/table_list_codec.h"
#include "services/registry.h"
#include "tests/support/service_cases.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"

namespace abate_test {

// The slaughter day of services/slaughter/cases/seed.sql, shared with the
// case files: 25/12/2026 for three companies with different badge layouts.
// Companies: 1 badge = number + ddmmyyyy; 2 halves apart with layout "C":
// number + one character + ddmmyyyy; 3 halves apart, other layout: number +
// ddmmyyyy + one character; 4 has no classification-label template.
inline std::string slaughter_day() {
  return test_support::read_seed_file("services/slaughter/cases/seed.sql");
}

inline std::string config_for(const test_support::TestDatabase& database) {
  return "[Server]\nDatabase=" + std::string(test_support::kTestAlias) + "\n[Databases]\n" +
         test_support::kTestAlias + "=" + database.path() + "\n";
}

class AbateTest : public ::testing::Test {
 protected:
  AbateTest() {
    auto conn = database.connect();
    test_support::run_sql(*conn, slaughter_day());
  }

  test_support::TestDatabase database;
  test_support::TestServer server{services::registry(), config_for(database)};
  std::unique_ptr<httplib::Client> client =
      server.client(test_support::kTestUser, test_support::kTestPassword);
  httplib::Headers session;
  std::string session_id;

  // Calls a method of TAbate; the first call opens the session.
  nlohmann::json call(const std::string& path, int expected_status = 200) {
    auto r = client->Get(("/datasnap/rest/TAbate/" + path).c_str(), session);
    return answer(r, path, expected_status);
  }
  nlohmann::json post(const std::string& path, const std::string& body, int expected_status = 200) {
    auto r =
        client->Post(("/datasnap/rest/TAbate/" + path).c_str(), session, body, "application/json");
    return answer(r, path, expected_status);
  }
  // The result list of a call, decoded.
  frame::TableList tables(const std::string& path) {
    const nlohmann::json body = call(path);
    if (!body.contains("result")) return {};
    // Ordered: the list's member order is the order of the tables.
    const auto container = nlohmann::ordered_json::parse(last_body_)["result"][0];
    return frame::table_list_from_json(container, frame::CodecLimits{});
  }
  // The only (or named) table of a call.
  frame::Table table(const std::string& path, const std::string& name) {
    const auto list = tables(path);
    const frame::Table* t = frame::find_table(list, name);
    EXPECT_NE(t, nullptr) << path << " has no " << name;
    return t ? *t : frame::Table{};
  }
  // A column of every row, as text ("" for null).
  static std::vector<std::string> column(const frame::Table& t, const std::string& field) {
    std::vector<std::string> values;
    const int i = t.field_index(field);
    EXPECT_GE(i, 0) << field;
    if (i < 0) return values;
    for (const auto& row : t.rows) {
      const db::Value& v = row.current[static_cast<std::size_t>(i)];
      values.push_back(v.is_null() ? "" : v.as_text());
    }
    return values;
  }

 private:
  std::string last_body_;

  nlohmann::json answer(const httplib::Result& r, const std::string& path, int expected_status) {
    EXPECT_TRUE(r) << path;
    if (!r) return nlohmann::json();
    if (session.empty()) {
      session_id = test_support::session_of(r);
      session = {{"Pragma", "dssession=" + session_id}};
    }
    EXPECT_EQ(r->status, expected_status) << path << " " << r->body;
    last_body_ = r->body;
    return nlohmann::json::parse(r->body, nullptr, false);
  }
};

}  // namespace abate_test
