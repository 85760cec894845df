// Test plant databases for tests: the schema/ folder is built once per test
// program into a template file, and each test gets its own copy (a file copy,
// far quicker than a build), reachable through an alias.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace test_support {

// Database users every test database has (user name, password).
inline constexpr const char* kTestUser = "TARVOS";
inline constexpr const char* kTestPassword = "tarvos-teste";
inline constexpr const char* kSecondUser = "OPERADOR";
inline constexpr const char* kSecondPassword = "operador-teste";
inline constexpr const char* kTestAlias = "TESTE";

// A fresh copy of the test plant database in a temporary folder, removed
// with the object.
class TestDatabase {
 public:
  TestDatabase();
  // A database built from schema/ plus extra object files (path relative to
  // schema/ -> file text), for tests that need objects of their own.
  explicit TestDatabase(const std::map<std::string, std::string>& extra_files);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& path() const { return path_; }
  // Maps kTestAlias to this database.
  const db::Directory& directory() const { return directory_; }
  db::ConnectParams params(std::string user = kTestUser,
                           std::string password = kTestPassword) const;
  // A connection as kTestUser, with the application role enabled as the
  // server does after logging on.
  std::unique_ptr<db::Connection> connect() const;

 private:
  std::string folder_;
  std::string path_;
  db::Directory directory_;
};

// A fresh copy of the demo plant database (built once per test program: its
// build hashes the demo users' passwords), removed with the object.
class DemoDatabase {
 public:
  DemoDatabase();
  ~DemoDatabase();
  DemoDatabase(const DemoDatabase&) = delete;
  DemoDatabase& operator=(const DemoDatabase&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

// Runs a script of statements separated by semicolons (seed rows, extra
// tables), each on its own; fails the test on the first error.
void run_sql(db::Connection& connection, std::string_view script);

// The repository's schema/ folder.
std::string schema_folder();

}  // namespace test_support
