// Test support for the Oracle function library: an in-memory SQLite
// connection with the functions installed, and a runner for tables of
// "SQL expression -> expected result" cases.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <string>
#include <string_view>

#include "db/sqlite/oracle_functions.h"

namespace db::sqlite::testing {

// One case: an id to grep for, the expression, and its result written as
// NULL, a number (5, 2.68), 'text', or "ERROR: <start of the message>".
struct Case {
  const char* id;
  const char* expression;
  const char* expected;
};

class OracleDb {
 public:
  OracleDb() {
    sqlite3_open(":memory:", &db_);
    register_oracle_functions(db_);
  }
  ~OracleDb() { sqlite3_close(db_); }
  OracleDb(const OracleDb&) = delete;
  OracleDb& operator=(const OracleDb&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
  }

  // First column of the first row of a query, rendered as in Case::expected.
  std::string query(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      return std::string("PREPARE: ") + sqlite3_errmsg(db_);
    std::string out;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_NULL:
          out = "NULL";
          break;
        case SQLITE_INTEGER:
          out = std::to_string(sqlite3_column_int64(stmt, 0));
          break;
        case SQLITE_FLOAT: {
          char buffer[64];
          const auto r =
              std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(stmt, 0));
          out.assign(buffer, r.ptr);
          break;
        }
        default:
          out =
              "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "'";
      }
    } else if (rc == SQLITE_DONE) {
      out = "NO ROW";
    } else {
      out = std::string("ERROR: ") + sqlite3_errmsg(db_);
    }
    sqlite3_finalize(stmt);
    return out;
  }

  std::string eval(std::string_view expression) {
    return query("SELECT " + std::string(expression));
  }

  // Runs every case; an expected error matches the start of the message.
  template <std::size_t N>
  void check(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      const std::string got = eval(c.expression);
      const std::string_view expected = c.expected;
      if (expected.starts_with("ERROR: "))
        EXPECT_TRUE(got.starts_with(expected)) << c.id << ": " << c.expression << " gave " << got;
      else
        EXPECT_EQ(got, expected) << c.id << ": " << c.expression;
    }
  }

  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace db::sqlite::testing
