// Builds the test plant database template once and copies it per test.
#include "tests/support/test_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "db/build_database.h"
#include "db/sqlite/sql_tokenizer.h"
#include "services/demo_database.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

// A new folder of its own: a name left behind by an earlier run (the same
// process id again) is never reused.
std::string unique_folder(const std::string& tag) {
  // mkdtemp replaces the six X characters and creates the folder. It fails instead of reusing a
  // name that already exists.
  std::string pattern = (fs::temp_directory_path() / ("tarvos-" + tag + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a folder like " + pattern);
  return pattern;
}

db::BuildOptions test_options() {
  db::BuildOptions options;
  options.users = {{kTestUser, kTestPassword}, {kSecondUser, kSecondPassword}};
  options.hash_iterations = 1000;  // test users only: keeps log-ons quick
  return options;
}

// A database built on first use and removed when the program ends; tests
// get file copies of it.
struct Template {
  std::string folder;
  std::string path;
  // Built in a function-local static, so the build runs on first use, with initialization that is
  // safe across threads. The folder is removed when statics are destroyed at program end.
  explicit Template(const std::function<void(const std::string&)>& build) {
    folder = unique_folder("template");
    path = folder + "/plant.db";
    build(path);
  }
  ~Template() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

const Template& the_template() {
  static Template t(
      [](const std::string& path) { db::build_database(path, schema_folder(), test_options()); });
  return t;
}

const Template& the_demo_template() {
  static Template t([](const std::string& path) { services::create_demo_database(path); });
  return t;
}

// The database file and its sequence file.
void copy_database(const std::string& from, const std::string& to) {
  // copy_file throws when the source is missing or the target already exists. Each copy goes into
  // a fresh folder, and both files of the pair are copied.
  fs::copy_file(from, to);
  fs::copy_file(from + ".sequences", to + ".sequences");
}

}  // namespace

std::string schema_folder() {
  // TARVOS_SOURCE_DIR takes precedence over the folder derived from this file's own path.
  if (const char* dir = std::getenv("TARVOS_SOURCE_DIR")) return std::string(dir) + "/schema";
  // tests/support/test_database.cpp -> the repository root
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "schema").string();
}

TestDatabase::TestDatabase() {
  folder_ = unique_folder("db");
  path_ = folder_ + "/plant.db";
  copy_database(the_template().path, path_);
  // Registering the alias lets params() and connect() reach this copy and no other.
  directory_.aliases[kTestAlias] = path_;
}

TestDatabase::TestDatabase(const std::map<std::string, std::string>& extra_files) {
  folder_ = unique_folder("db");
  path_ = folder_ + "/plant.db";
  const fs::path schema = fs::path(folder_) / "schema";
  // The schema is copied so extra files can be added or swapped without touching the repository's
  // folder.
  fs::copy(schema_folder(), schema, fs::copy_options::recursive);
  for (const auto& [name, text] : extra_files) {
    fs::create_directories((schema / name).parent_path());
    // ofstream truncates, so an extra file whose name matches a schema file replaces it in the
    // copy.
    std::ofstream(schema / name) << text;
  }
  // A full build here, not a copy of the template, because the schema differs per object.
  db::build_database(path_, schema.string(), test_options());
  directory_.aliases[kTestAlias] = path_;
}

TestDatabase::~TestDatabase() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing when removal fails.
  fs::remove_all(folder_, ec);
}

db::ConnectParams TestDatabase::params(std::string user, std::string password) const {
  return db::ConnectParams{kTestAlias, std::move(user), std::move(password)};
}

std::unique_ptr<db::Connection> TestDatabase::connect() const {
  auto conn = db::connect(params(), directory_);
  conn->execute("SET ROLE ZENDA_USER IDENTIFIED BY QWZ407395260T5MRP8803BK957046");
  conn->execute("begin zenda.set_nls_parameters; end;");
  return conn;
}

DemoDatabase::DemoDatabase() {
  folder_ = unique_folder("demo");
  path_ = folder_ + "/demo.db";
  copy_database(the_demo_template().path, path_);
}

DemoDatabase::~DemoDatabase() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void run_sql(db::Connection& connection, std::string_view script) {
  // Statements come from the SQL tokenizer rather than a plain split on ";". The rethrow stops the
  // script at the first failure after recording it; run_service_case does not catch it.
  for (const std::string& statement : db::sqlite::split_statements(script)) {
    try {
      connection.execute(statement);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "seed statement failed: " << e.what() << "\n  " << statement;
      throw;
    }
  }
}

}  // namespace test_support
