// Builds a test plant database from schema/: system tables, roles, users,
// then every object file of every plant schema folder, in dependency order.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/ascii_case.h"
#include "db/build_database.h"
#include "db/error.h"
#include "db/password_hash.h"
#include "db/sqlite/oracle_dialect.h"
#include "db/sqlite/oracle_functions.h"
#include "db/sqlite/sequence_store.h"
#include "db/sqlite/sql_tokenizer.h"
#include "db/sqlite/sqlite_library.h"
#include "db/sqlite/sqlite_values.h"

namespace db {

namespace {

namespace fs = std::filesystem;
using sqlite::Catalog;
using sqlite::Token;
using sqlite::TokenKind;

// Tables the driver itself relies on. DUAL is Oracle's one-row table.
constexpr const char* kSystemTables = R"(
CREATE TABLE tarvos_schema(name TEXT PRIMARY KEY);
CREATE TABLE tarvos_user(name TEXT PRIMARY KEY, password_hash TEXT NOT NULL);
CREATE TABLE tarvos_role(name TEXT PRIMARY KEY, password_hash TEXT);
CREATE TABLE tarvos_routine(name TEXT PRIMARY KEY, kind TEXT NOT NULL, params TEXT NOT NULL,
                            body TEXT NOT NULL);
CREATE TABLE DUAL(DUMMY VARCHAR2(1));
INSERT INTO DUAL VALUES ('X');
)";

// Load order: what later objects depend on comes first.
enum Phase { kRoles, kTables, kIndexes, kRoutines, kViews, kTriggers, kData, kPhases };

// A unit of loading. Its phase sets the order and its file is named in error messages.
struct Item {
  Phase phase;
  std::string file;
  std::string text;  // one statement, or a whole routine/trigger file
};

// collect() gathers the Items from every file, then load_all() runs them. catalog_ collects
// schemas and routines, so later statements are translated knowing them.
class Loader {
 public:
  // Starts from the plant schemas; add_schema adds one for each schema folder.
  Loader(sqlite3* db, std::string path, const BuildOptions& options)
      : db_(db), path_(std::move(path)), options_(options) {
    catalog_.schemas = Catalog::plant_schemas();
  }

  // Frees SQLite's message and throws it, together with where the statement came from and its SQL.
  void exec(const std::string& sql, const std::string& where) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw Error(Error::Kind::Database, where + ": " + msg + "\n  in: " + sql);
    }
  }

  // Binds the values to the ? placeholders in order. SQLITE_TRANSIENT makes SQLite copy each
  // string before the list's temporaries go away.
  void insert(const char* sql, std::initializer_list<std::string> values) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
      throw Error(Error::Kind::Database, sqlite3_errmsg(db_));
    int i = 1;
    for (const std::string& v : values)
      sqlite3_bind_text(st, i++, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw Error(Error::Kind::Database, sqlite3_errmsg(db_));
  }

  // The name is lower-cased both in the catalog and in the table. INSERT OR IGNORE lets a repeated
  // name pass.
  void add_schema(const std::string& name) {
    catalog_.schemas.insert(lower(name));
    insert("INSERT OR IGNORE INTO tarvos_schema(name) VALUES (?)", {lower(name)});
  }

  void collect(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    const std::vector<Token> tokens = sqlite::tokenize(text);
    // Routines and triggers hold statements of their own: the file is one object.
    std::size_t k = 0;
    // Skips CREATE and an optional OR REPLACE, so k points at the object kind.
    if (tokens.size() > 1 && tokens[0].is("CREATE")) {
      k = 1;
      if (tokens.size() > 3 && tokens[1].is("OR") && tokens[2].is("REPLACE")) k = 3;
    }
    if (k > 0 && (tokens[k].is("PROCEDURE") || tokens[k].is("FUNCTION"))) {
      items_.push_back({kRoutines, file.string(), text});
      return;
    }
    if (k > 0 && tokens[k].is("TRIGGER")) {
      items_.push_back({kTriggers, file.string(), text});
      return;
    }
    // Any other file is split into statements and each is classified. A statement no rule
    // recognises, such as an INSERT, stays kData.
    for (std::string& statement : sqlite::split_statements(text)) {
      const std::vector<Token> t = sqlite::tokenize(statement);
      Phase phase = kData;
      if (t.size() > 1 && t[0].is("CREATE")) {
        std::size_t w = 1;
        if (t.size() > 3 && t[1].is("OR") && t[2].is("REPLACE")) w = 3;
        // UNIQUE INDEX is classified as INDEX.
        if (t[w].is("UNIQUE")) ++w;
        if (t[w].is("ROLE")) phase = kRoles;
        // Sequences load together with tables.
        if (t[w].is("TABLE") || t[w].is("SEQUENCE")) phase = kTables;
        if (t[w].is("INDEX")) phase = kIndexes;  // after every table, whatever the file names
        if (t[w].is("VIEW") || (t[w].is("FORCE") && t.size() > w + 1 && t[w + 1].is("VIEW")))
          phase = kViews;
      }
      items_.push_back({phase, file.string(), std::move(statement)});
    }
  }

  // A stable sort keeps the sorted file order inside each phase. The size triggers go in just
  // before the first data statement, so seed rows are checked too, or at the end when there is no
  // data.
  void load_all() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.phase < b.phase; });
    bool sizes_checked = false;
    for (const Item& item : items_) {
      if (item.phase == kData && !sizes_checked) {
        add_size_checks();
        sizes_checked = true;
      }
      try {
        load(item);
      } catch (const Error& e) {
        // Prefixes the failing file's path to the error.
        throw Error(Error::Kind::Database, item.file + ": " + e.what());
      }
    }
    if (!sizes_checked) add_size_checks();
  }

  // SQLite stores a text of any length; the plant database refuses one longer
  // than its column (ORA-12899). Every plant table gets two triggers that
  // check its sized text columns on insert and on update.
  void add_size_checks() {
    // Only names with a dot, such as schema.table, are plant tables. System tables and DUAL have
    // no dot and are skipped.
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                           "'%.%' ORDER BY name",
                           -1, &st, nullptr) != SQLITE_OK)
      throw Error(Error::Kind::Database, sqlite3_errmsg(db_));
    while (sqlite3_step(st) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& table : tables) {
      std::vector<std::pair<std::string, int>> sized;
      if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?)", -1, &st,
                             nullptr) != SQLITE_OK)
        throw Error(Error::Kind::Database, sqlite3_errmsg(db_));
      sqlite3_bind_text(st, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const sqlite::DeclaredType type = sqlite::parse_declared_type(decl ? decl : "");
        // Only columns whose declared type parses as text with a positive size are checked.
        if (type.type == DataType::Text && type.size > 0)
          sized.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), type.size);
      }
      sqlite3_finalize(st);
      if (sized.empty()) continue;
      const std::size_t dot = table.find('.');
      // The quoted upper-case name is the one the check reports.
      const std::string oracle_name =
          "\"" + upper(table.substr(0, dot)) + "\".\"" + upper(table.substr(dot + 1)) + "\"";
      std::string when, args, columns;
      for (const auto& [column, size] : sized) {
        const std::string quoted = "\"" + column + "\"";
        // For sized columns A(10) and B(5) this builds WHEN length(NEW."A") > 10 OR
        // length(NEW."B") > 5. The arguments are ", 'A', NEW."A", 10, 'B', NEW."B", 5".
        when += (when.empty() ? "" : " OR ") + std::string("length(NEW.") + quoted + ") > " +
                std::to_string(size);
        args += ", '" + upper(column) + "', NEW." + quoted + ", " + std::to_string(size);
        columns += (columns.empty() ? "" : ", ") + quoted;
      }
      const std::string body = " WHEN " + when + " BEGIN SELECT ORACLE_CHECK_SIZE('" + oracle_name +
                               "'" + args + "); END";
      exec("CREATE TRIGGER \"tarvos_size_insert:" + table + "\" BEFORE INSERT ON \"" + table +
               "\"" + body,
           "size check");
      // UPDATE OF limits the update trigger to the sized columns, so changes to other columns skip
      // the check.
      exec("CREATE TRIGGER \"tarvos_size_update:" + table + "\" BEFORE UPDATE OF " + columns +
               " ON \"" + table + "\"" + body,
           "size check");
    }
  }

 private:
  // Roles, routines and sequences are stored directly. Every other statement is translated from
  // the Oracle dialect and executed, in trigger mode for the trigger phase.
  void load(const Item& item) {
    const std::vector<Token> t = sqlite::tokenize(item.text);
    std::size_t w = 1;
    if (t.size() > 3 && t[1].is("OR") && t[2].is("REPLACE")) w = 3;
    switch (item.phase) {
      case kRoles:
        return create_role(t, w);
      case kRoutines:
        return create_routine(item.text, t, w);
      case kTables:
        if (t[w].is("SEQUENCE")) return create_sequence(t, w);
        break;
      case kViews:
        if (t[w].is("FORCE")) {
          throw Error(Error::Kind::Unsupported, "CREATE FORCE VIEW: write CREATE VIEW");
        }
        break;
      default:
        break;
    }
    const sqlite::Translation tr =
        sqlite::translate(item.text, catalog_, "", item.phase == kTriggers);
    // Only a single plain statement may come out of a schema file.
    if (tr.kind != sqlite::Translation::Kind::Statement)
      throw Error(Error::Kind::Unsupported, "blocks and SET ROLE in a schema file");
    exec(tr.sql, "statement");
  }

  // CREATE ROLE name: its password is the configured role password.
  void create_role(const std::vector<Token>& t, std::size_t w) {
    // Requires a name token after ROLE.
    if (t.size() < w + 2) throw Error(Error::Kind::Database, "CREATE ROLE without a name");
    // Accepts NOT IDENTIFIED, which stores an empty hash. Any other token after the name except
    // ';' is refused.
    const bool not_identified = t.size() > w + 3 && t[w + 2].is("NOT") && t[w + 3].is("IDENTIFIED");
    if (!not_identified && t.size() > w + 2 && !t[w + 2].is_symbol(";")) {
      throw Error(Error::Kind::Database,
                  "CREATE ROLE takes no password in a schema file: the role password comes from "
                  "the build options");
    }
    insert("INSERT INTO tarvos_role(name, password_hash) VALUES (?, ?)",
           {upper(t[w + 1].text),
            not_identified ? std::string()
                           : hash_password(options_.role_password, options_.hash_iterations)});
  }

  // CREATE SEQUENCE schema.name [START WITH n] [INCREMENT BY n] [CACHE n | NOCACHE]
  // [other options ignored]; without CACHE every draw commits.
  void create_sequence(const std::vector<Token>& t, std::size_t w) {
    // Builds schema.name from words, quoted names and dots, lower-cased.
    std::size_t i = w + 1;
    std::string name;
    while (i < t.size() && (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::Quoted ||
                            t[i].is_symbol("."))) {
      // Stops at two adjacent parts with no dot between them: in app.seq_box START WITH 10 the
      // name stops before START.
      if (!name.empty() && !t[i].is_symbol(".") && !t[i - 1].is_symbol(".")) break;
      name += t[i].is_symbol(".") ? "." : lower(t[i].text);
      ++i;
    }
    std::int64_t start = 1, increment = 1, cache = 1;
    auto number_at = [&](std::size_t k) {
      bool negative = false;
      // The tokenizer gives a negative number as a '-' symbol followed by a number, as in
      // INCREMENT BY -1.
      if (k < t.size() && t[k].is_symbol("-")) {
        negative = true;
        ++k;
      }
      if (k >= t.size() || t[k].kind != TokenKind::Number)
        throw Error(Error::Kind::Database, "CREATE SEQUENCE " + name + ": a number is missing");
      const std::int64_t v = std::stoll(t[k].text);
      return negative ? -v : v;
    };
    for (; i < t.size(); ++i) {
      if (i + 2 < t.size() && t[i].is("START") && t[i + 1].is("WITH")) start = number_at(i + 2);
      if (i + 2 < t.size() && t[i].is("INCREMENT") && t[i + 1].is("BY"))
        increment = number_at(i + 2);
      // NOCACHE is a different word, so cache stays 1.
      if (t[i].is("CACHE")) cache = number_at(i + 1);
    }
    if (cache < 1)
      throw Error(Error::Kind::Database, "CREATE SEQUENCE " + name + ": CACHE must be positive");
    if (name.find('.') == std::string::npos || increment == 0)
      throw Error(Error::Kind::Database,
                  "CREATE SEQUENCE needs schema.name and a non-zero increment");
    // The definition goes to the sequence store kept for the database path.
    sqlite::SequenceStore::define(path_, name, start, increment, cache);
  }

  // CREATE [OR REPLACE] PROCEDURE|FUNCTION schema[.package].name [(p1 [IN type], ...)]
  // [RETURN type] AS|IS <body to the end of the file>
  void create_routine(const std::string& text, const std::vector<Token>& t, std::size_t w) {
    const bool function = t[w].is("FUNCTION");
    std::size_t i = w + 1;
    std::string name;
    // schema[.package].name: words joined by dots, nothing more.
    while (i < t.size() && t[i].kind == TokenKind::Word) {
      name += lower(t[i].text);
      if (i + 2 < t.size() && t[i + 1].is_symbol(".") && t[i + 2].kind == TokenKind::Word) {
        name += ".";
        i += 2;
      } else {
        ++i;
        break;
      }
    }
    std::vector<std::string> params;
    // A parameter's DEFAULT (or :=) value is kept as its SQL text, joined to
    // the name by sqlite::kDefaultMark; a call may leave such parameters out.
    std::size_t default_start = 0;
    auto end_default = [&](std::size_t end) {
      if (default_start == 0) return;
      std::string value = text.substr(default_start, end - default_start);
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
      // Parameters are later joined with commas in tarvos_routine.params, so a comma inside a
      // default would break that list.
      if (value.find(',') != std::string::npos)
        throw Error(Error::Kind::Database, "a parameter default may not hold a comma");
      params.back() += sqlite::kDefaultMark + value;
      default_start = 0;
    };
    // depth tracks nested parentheses such as NUMBER(10,2), so their commas do not split
    // parameters. The first word after each top-level comma is the parameter name; modes and types
    // are ignored.
    if (i < t.size() && t[i].is_symbol("(")) {
      bool expect_name = true;
      int depth = 0;
      for (++i; i < t.size(); ++i) {
        if (t[i].is_symbol("(")) ++depth;
        // This is the ')' that closes the parameter list.
        if (t[i].is_symbol(")") && depth-- == 0) {
          end_default(t[i].offset);
          break;
        }
        if (t[i].is_symbol(",") && depth == 0) {
          end_default(t[i].offset);
          expect_name = true;
        } else if (expect_name && t[i].kind == TokenKind::Word) {
          params.push_back(t[i].text);
          expect_name = false;
        } else if (depth == 0 && !params.empty() && default_start == 0 &&
                   (t[i].is("DEFAULT") || t[i].is_symbol(":=")) && i + 1 < t.size()) {
          // The default's text runs from the next token to the next top-level comma or the closing
          // ')'. (qty IN NUMBER DEFAULT 1) stores qty, kDefaultMark, 1.
          default_start = t[i + 1].offset;
        }
      }
      // Steps past the closing ')'.
      ++i;
    }
    while (i < t.size() && !t[i].is("AS") && !t[i].is("IS")) ++i;
    // A dotted name and at least one token after AS or IS are required.
    if (i + 1 >= t.size() || name.find('.') == std::string::npos)
      throw Error(Error::Kind::Database, "a routine needs schema.name and AS <body>");
    // The body is kept as raw text from the token after AS or IS to the end of the file. It is
    // stored in the table and split into statements for the catalog.
    std::string body = text.substr(t[i + 1].offset);
    std::string joined;
    for (const std::string& p : params) joined += (joined.empty() ? "" : ",") + p;
    insert("INSERT INTO tarvos_routine(name, kind, params, body) VALUES (?, ?, ?, ?)",
           {name, function ? "FUNCTION" : "PROCEDURE", joined, body});
    sqlite::Routine r;
    r.name = name;
    r.function = function;
    sqlite::set_stored_params(r, params);
    r.body = sqlite::split_statements(body);
    catalog_.routines[name] = std::move(r);
  }

  sqlite3* db_;
  std::string path_;
  const BuildOptions& options_;
  Catalog catalog_;
  std::vector<Item> items_;
};

}  // namespace

// The database and its sequence store are built in one transaction. Any failure closes the
// database, removes every file it made and rethrows.
void build_database(const std::string& path, const std::string& schema_dir,
                    const BuildOptions& options) {
  if (fs::exists(path))
    throw Error(Error::Kind::Database, "The database " + path + " already exists");
  if (!fs::is_directory(schema_dir))
    throw Error(Error::Kind::Database, "The schema folder " + schema_dir + " does not exist");
  // The sequence store exists before any CREATE SEQUENCE is loaded.
  sqlite::SequenceStore::create(path);
  sqlite3* db = nullptr;
  if (sqlite::open_database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db) != SQLITE_OK) {
    const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw Error(Error::Kind::Database, "Cannot create " + path + ": " + msg);
  }
  try {
    // Seed rows in schema files call the Oracle functions (TRUNC(SYSDATE) for
    // a day): without them SQLite's own TRUNC would store other day numbers.
    sqlite::register_oracle_functions(db);
    Loader loader(db, path, options);
    // WAL is set before BEGIN, because SQLite cannot change the journal mode inside a transaction.
    loader.exec("PRAGMA journal_mode=WAL", "database");
    loader.exec("BEGIN", "database");
    loader.exec(kSystemTables, "system tables");
    for (const DatabaseUser& u : options.users) {
      // User names are stored upper-cased, with password hashes made using the configured
      // iteration count.
      loader.insert("INSERT INTO tarvos_user(name, password_hash) VALUES (?, ?)",
                    {upper(u.name), hash_password(u.password, options.hash_iterations)});
    }
    std::vector<fs::path> files;
    // Each top-level folder becomes a schema, and its own .sql files are collected one level deep.
    // Top-level .sql files are also taken, with no schema added.
    for (const auto& entry : fs::directory_iterator(schema_dir)) {
      // schema/demo/ holds the demo database's seed rows, loaded only by the
      // demo build (services/demo_database.cpp), never into a test database.
      if (entry.is_directory() && entry.path().filename() == "demo") continue;
      if (entry.is_directory()) {
        loader.add_schema(entry.path().filename().string());
        for (const auto& f : fs::directory_iterator(entry.path()))
          if (f.is_regular_file() && f.path().extension() == ".sql") files.push_back(f.path());
      } else if (entry.path().extension() == ".sql") {
        files.push_back(entry.path());
      }
    }
    // directory_iterator gives no order, so sorting by path makes the load order the same on every
    // build.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) loader.collect(f);
    loader.load_all();
    loader.exec("COMMIT", "database");
  } catch (...) {
    // The connection is closed before its files are removed.
    sqlite3_close(db);
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    fs::remove(sqlite::SequenceStore::sidecar_path(path), ec);
    throw;
  }
  sqlite3_close(db);
}

void advance_sequence_past(const std::string& path, const std::string& sequence, long long value) {
  const auto store = sqlite::SequenceStore::for_database(path);
  // An unknown sequence raises ORA-02289 with code 2289.
  if (!store->exists(sequence))
    throw Error(Error::Kind::Database, "ORA-02289: sequence does not exist", 2289);
  store->advance_past(sequence, value);
}

}  // namespace db
