// db::Connection over SQLite: log-on against the database's own users,
// statement cache, typed rows, nested transactions as save points, anonymous
// blocks running procedure stand-ins, sequences, SET ROLE.
#include "db/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/password_hash.h"
#include "db/sqlite/date_columns.h"
#include "db/sqlite/oracle_dialect.h"
#include "db/sqlite/oracle_functions.h"
#include "db/sqlite/sequence_store.h"
#include "db/sqlite/sql_tokenizer.h"
#include "db/sqlite/sqlite_errors.h"
#include "db/sqlite/sqlite_library.h"
#include "db/sqlite/sqlite_values.h"

namespace db::sqlite {

namespace {

// Statements kept prepared per connection; past this many the cache starts over.
constexpr std::size_t kStatementCacheLimit = 256;

// Every open database handle, for interrupt_all().
std::mutex open_handles_mutex;
std::unordered_set<sqlite3*> open_handles;

// The writers of one database file in this process take turns: a
// transaction (which takes SQLite's single write lock at once) waits for its
// turn here instead of polling the lock with SQLite's sleeps of up to 100 ms.
// The turn passes straight to the writer that has waited longest, so that
// under a steady stream of writers none waits much longer than the others.
// Not owned by a thread.
class WriterTurn {
 public:
  bool take(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (!taken_ && waiting_.empty()) {
      taken_ = true;
      return true;
    }
    Waiter me;
    waiting_.push_back(&me);
    if (me.woken.wait_for(lock, patience, [&] { return me.granted; })) return true;
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &me));
    return false;
  }
  void give_back() {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      taken_ = false;
      return;
    }
    Waiter* next = waiting_.front();
    waiting_.pop_front();
    next->granted = true;
    next->woken.notify_one();  // under the lock: the waiter lives on its own stack
  }

 private:
  struct Waiter {
    std::condition_variable woken;
    bool granted = false;
  };
  std::mutex mutex_;
  std::deque<Waiter*> waiting_;
  bool taken_ = false;
};

// The one T of a database file, shared by every connection of the process to
// it (whatever path names the file) while any of them holds it.
template <typename T, typename Make>
std::shared_ptr<T> one_per_database_file(const std::string& path, Make make) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::weak_ptr<T>> all;
  std::error_code ec;
  std::string key = std::filesystem::weakly_canonical(path, ec).string();
  if (ec) key = path;
  std::lock_guard lock(mutex);
  if (auto existing = all[key].lock()) return existing;
  std::shared_ptr<T> made = make();
  all[key] = made;
  return made;
}

std::shared_ptr<WriterTurn> writer_turn(const std::string& path) {
  return one_per_database_file<WriterTurn>(path, [] { return std::make_shared<WriterTurn>(); });
}

// Checkpoints of one database file (copying the write-ahead log into the
// file and syncing it: tens of milliseconds on a busy disk) run on a thread
// of their own. SQLite would run them inside the commit that fills the log,
// while that writer still holds the write turn and every other writer waits.
// Each kCheckpointPages frames the thread copies the log while the writers
// go on; once the log holds kRestartPages it copies the little written
// since, in the write turn, so that the next writer starts the log over
// (SQLite restarts it only when every frame is in the file). Past
// kInlineCheckpointPages (the thread cannot keep up) a commit checkpoints
// itself, so the log never grows without bound.
constexpr int kCheckpointPages = 1000;  // SQLite's own automatic checkpoint size
constexpr int kRestartPages = 10000;
constexpr int kRestartBacklog = 100;  // frames written during a pass that need no further one
constexpr int kInlineCheckpointPages = 30000;

class Checkpointer {
 public:
  Checkpointer(std::string path, std::shared_ptr<WriterTurn> turn)
      : path_(std::move(path)), turn_(std::move(turn)), thread_([this] { run(); }) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  // After a commit that left `pages` frames in the log.
  void committed(int pages) {
    {
      std::lock_guard lock(mutex_);
      if (pages < copied_) copied_ = 0;  // the log started over
      if (pages < copied_ + kCheckpointPages) return;
      copied_ = pages;
      wanted_ = true;
    }
    wake_.notify_one();
  }

 private:
  void run() {
    sqlite3* db = nullptr;
    if (open_database(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &db) != SQLITE_OK) {
      sqlite3_close(db);
      db = nullptr;  // the writers' own limit still checkpoints
    } else {
      // A handle learns that the file keeps a log when it first reads it.
      sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || wanted_; });
      if (stop_ || db == nullptr) break;
      wanted_ = false;
      lock.unlock();
      // PASSIVE: copies what no reader still needs, never waits for anyone.
      // Frames written meanwhile are copied by a further pass or two, so that
      // the pass in the turn has little left to copy.
      int frames = 0;
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
      for (int pass = 0; pass < 2 && frames >= kRestartPages; ++pass) {
        const int before = frames;
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
        if (frames - before < kRestartBacklog) break;
      }
      if (frames >= kRestartPages && turn_->take(std::chrono::milliseconds(5000))) {
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        turn_->give_back();
      }
      lock.lock();
    }
    lock.unlock();
    sqlite3_close(db);
  }

  std::string path_;
  std::shared_ptr<WriterTurn> turn_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int copied_ = 0;  // frames in the log when the last checkpoint was asked for
  bool wanted_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is built
};

std::shared_ptr<Checkpointer> checkpointer(const std::string& path,
                                           const std::shared_ptr<WriterTurn>& turn) {
  return one_per_database_file<Checkpointer>(
      path, [&] { return std::make_shared<Checkpointer>(path, turn); });
}

// Called by SQLite after each commit with the frames now in the log.
int after_commit(void* checkpoints, sqlite3* db, const char* schema, int pages) {
  if (pages >= kInlineCheckpointPages)
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  else
    static_cast<Checkpointer*>(checkpoints)->committed(pages);
  return SQLITE_OK;
}

// An expression column is typed by its first row, so NVL(PESO_BRUTO * 0.15, 0)
// whose first product has no gross weight would read as whole numbers and
// show 2.955 as 3. A whole-number column holding a fraction in a later row
// becomes a decimal column, as Oracle's NUMBER it stands for.
void widen_whole_columns(ResultSet& rs) {
  for (std::size_t i = 0; i < rs.columns.size(); ++i) {
    if (rs.columns[i].type != DataType::Integer) continue;
    for (const auto& row : rs.rows) {
      if (!row[i].is_decimal()) continue;
      rs.columns[i].type = DataType::Decimal;
      break;
    }
  }
}

// A translated, prepared statement.
struct Prepared {
  Translation translation;
  sqlite3_stmt* stmt = nullptr;
  bool busy = false;  // being stepped (a callback may run the same text again)
  bool changes_rows = false;
  std::vector<Column> columns;

  ~Prepared() { sqlite3_finalize(stmt); }
};

class SqliteConnection final : public Connection {
 public:
  SqliteConnection(sqlite3* db, std::string path)
      : db_(db), path_(std::move(path)), turn_(writer_turn(path_)) {
    std::lock_guard lock(open_handles_mutex);
    open_handles.insert(db_);
  }
  ~SqliteConnection() override {
    {
      std::lock_guard lock(open_handles_mutex);
      open_handles.erase(db_);
    }
    cache_.clear();
    if (depth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    end_turn();
    sqlite3_close(db_);
  }

  void log_on(const ConnectParams& params);

  ResultSet query(std::string_view sql, const Params& params, const Macros& macros) override {
    ResultSet rs;
    run(
        sql, params, macros, [&](const std::vector<Column>& c) { rs.columns = c; },
        [&](const std::vector<Value>& row) { rs.rows.push_back(row); }, false);
    widen_whole_columns(rs);
    return rs;
  }
  void query_each(std::string_view sql, const Params& params, const Macros& macros,
                  const std::function<void(const std::vector<Column>&)>& on_columns,
                  const std::function<void(const std::vector<Value>&)>& on_row) override {
    run(sql, params, macros, on_columns, on_row, false);
  }
  std::vector<Column> describe(std::string_view sql, const Macros& macros) override {
    return prepare(substitute_macros(sql, macros))->columns;
  }
  std::int64_t execute(std::string_view sql, const Params& params, const Macros& macros) override {
    return run(sql, params, macros, nullptr, nullptr, true);
  }

  void start_transaction() override {
    if (depth_ == 0) {
      // Past the wait, BEGIN IMMEDIATE waits and fails as SQLite does.
      holds_turn_ = turn_->take(std::chrono::milliseconds(5000));
      try {
        exec("BEGIN IMMEDIATE");
      } catch (...) {
        end_turn();
        throw;
      }
    } else {
      exec("SAVEPOINT tarvos_" + std::to_string(depth_ + 1));
    }
    ++depth_;
  }
  void commit() override {
    if (depth_ == 0) throw Error(Error::Kind::Database, "commit without an active transaction");
    if (depth_ == 1) {
      if (commits_refused()) {
        exec("ROLLBACK");
        depth_ = 0;
        end_turn();
        throw Error(Error::Kind::Database, kShutdownMessage);
      }
      exec("COMMIT");
      end_turn();
    } else {
      exec("RELEASE tarvos_" + std::to_string(depth_));
    }
    --depth_;
  }
  void rollback() override {
    if (depth_ == 0) throw Error(Error::Kind::Database, "rollback without an active transaction");
    if (depth_ == 1) {
      const int rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      end_turn();
      if (rc != SQLITE_OK) raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
    } else {
      const std::string sp = "tarvos_" + std::to_string(depth_);
      exec("ROLLBACK TO " + sp);
      exec("RELEASE " + sp);
    }
    --depth_;
  }
  bool in_transaction() const override { return depth_ > 0; }
  std::string user_name() const override { return user_; }

  bool sequence_exists(std::string_view qualified_name) override {
    return sequences_->exists(qualified_name);
  }
  std::vector<Column> table_columns(std::string_view qualified_table) override;
  std::vector<std::string> primary_key(std::string_view qualified_table) override;

  std::int64_t next_value(std::string_view sequence) {
    const std::int64_t v = sequences_->next(sequence);
    current_values_[lower(sequence)] = v;
    return v;
  }
  // NEXTVAL at its `place` in the running statement (the dialect numbers the
  // places of each sequence). As in Oracle, one row draws one value however
  // many places name it: a place met again starts the next row.
  std::int64_t next_value_of_row(std::string_view sequence, int place) {
    if (place < 1 || place > 63) return next_value(sequence);
    RowSequence& row = row_sequences_[lower(sequence)];
    const std::uint64_t bit = std::uint64_t{1} << place;
    if (row.places == 0 || (row.places & bit) != 0) {
      row.value = next_value(sequence);
      row.places = 0;
    }
    row.places |= bit;
    return row.value;
  }
  std::int64_t current_value(std::string_view sequence) {
    auto it = current_values_.find(lower(sequence));
    if (it == current_values_.end()) {
      throw Error(
          Error::Kind::Database,
          "ORA-08002: sequence " + upper(sequence) + ".CURRVAL is not yet defined in this session",
          8002);
    }
    return it->second;
  }

 private:
  void end_turn() {
    if (holds_turn_) turn_->give_back();
    holds_turn_ = false;
  }
  void exec(const std::string& sql) {
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
  }
  void load_catalog();
  void register_functions();
  std::unique_ptr<Prepared> prepare(const std::string& text);
  const TableColumnKinds* column_kinds(const std::string& table);
  std::int64_t run(std::string_view sql, const Params& params, const Macros& macros,
                   const std::function<void(const std::vector<Column>&)>& on_columns,
                   const std::function<void(const std::vector<Value>&)>& on_row, bool execute);
  std::int64_t step_statement(Prepared& p, const Params& params,
                              const std::function<void(const std::vector<Column>&)>& on_columns,
                              const std::function<void(const std::vector<Value>&)>& on_row);
  void run_block(const std::vector<BlockStep>& steps, const Params& params);
  void call_procedure(const BlockStep& step, const Params& params);
  void commit_inside_block(bool keep);
  void set_role(const Translation& t);

  sqlite3* db_;
  std::string path_;
  std::string user_;
  int depth_ = 0;
  std::shared_ptr<WriterTurn> turn_;
  bool holds_turn_ = false;
  std::shared_ptr<Checkpointer> checkpoints_;
  Catalog catalog_;
  std::shared_ptr<SequenceStore> sequences_;
  std::unordered_map<std::string, std::int64_t> current_values_;
  struct RowSequence {
    std::int64_t value = 0;
    std::uint64_t places = 0;  // places of the sequence the current row has read
  };
  std::unordered_map<std::string, RowSequence> row_sequences_;  // of the running statement
  // Tables and views met by date typing (nullptr: no such table).
  std::unordered_map<std::string, std::unique_ptr<TableColumnKinds>> column_kinds_;
  std::unordered_map<std::string, std::unique_ptr<Prepared>> cache_;
  std::vector<std::string> enabled_roles_;
};

// --- functions the dialect layer targets ----------------------------------------

template <bool kNext>
void sqlite_sequence(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* conn = static_cast<SqliteConnection*>(sqlite3_user_data(ctx));
  const char* name = argc > 0 ? reinterpret_cast<const char*>(sqlite3_value_text(argv[0])) : "";
  try {
    const std::string_view sequence = name ? name : "";
    // A database built before places were numbered calls ORACLE_NEXTVAL('seq').
    const std::int64_t v = !kNext ? conn->current_value(sequence)
                           : argc == 2
                               ? conn->next_value_of_row(sequence, sqlite3_value_int(argv[1]))
                               : conn->next_value(sequence);
    sqlite3_result_int64(ctx, v);
  } catch (const Error& e) {
    sqlite3_result_error(ctx, e.what(), -1);
    if (e.kind() == Error::Kind::Busy) sqlite3_result_error_code(ctx, SQLITE_BUSY);
  }
}

void SqliteConnection::register_functions() {
  // NVL, DECODE, TO_CHAR, ORACLE_CONCAT, ORACLE_LISTAGG, ORACLE_TRIM...
  register_oracle_functions(db_);
  const int flags = SQLITE_UTF8;
  sqlite3_create_function_v2(db_, "ORACLE_NEXTVAL", -1, flags, this, sqlite_sequence<true>, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db_, "ORACLE_CURRVAL", 1, flags, this, sqlite_sequence<false>, nullptr,
                             nullptr, nullptr);
}

// --- log-on -------------------------------------------------------------------------

void SqliteConnection::log_on(const ConnectParams& params) {
  sqlite3_busy_timeout(db_, 5000);
  // The first read tells a database file from any other file.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT password_hash FROM tarvos_user WHERE name = ?", -1, &st,
                              nullptr);
  if (rc != SQLITE_OK) {
    const std::string msg = sqlite3_errmsg(db_);
    throw Error(Error::Kind::Connect,
                "The file " + path_ + " is not a test plant database (" + msg + ")", rc);
  }
  user_ = upper(params.user);
  sqlite3_bind_text(st, 1, user_.c_str(), static_cast<int>(user_.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(st);
  const std::string stored =
      rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) raise_sqlite_error(db_, rc);
  if (stored.empty() || !verify_password(params.password, stored))
    throw Error(Error::Kind::Connect, "ORA-01017: invalid username/password; logon denied", 1017);
  // WAL is a property of the file, set when it is built. A log-on never
  // changes it: that would need every other connection out of the file.
  exec("PRAGMA foreign_keys=ON");
  sequences_ = SequenceStore::for_database(path_);
  load_catalog();
  register_functions();
  // Commits leave checkpoints to the file's checkpoint thread.
  checkpoints_ = checkpointer(path_, turn_);
  sqlite3_wal_hook(db_, after_commit, checkpoints_.get());
}

void SqliteConnection::load_catalog() {
  catalog_.schemas = Catalog::plant_schemas();
  ResultSet schemas;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT name FROM tarvos_schema", -1, &st, nullptr) != SQLITE_OK)
    raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
  while (sqlite3_step(st) == SQLITE_ROW)
    catalog_.schemas.insert(lower(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db_, "SELECT name, kind, params, body FROM tarvos_routine", -1, &st,
                         nullptr) != SQLITE_OK)
    raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
  while (sqlite3_step(st) == SQLITE_ROW) {
    Routine r;
    r.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    r.function =
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == "FUNCTION";
    const char* params = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    std::string p = params ? params : "";
    std::vector<std::string> stored;
    std::size_t start = 0;
    while (!p.empty() && start <= p.size()) {
      const std::size_t comma = p.find(',', start);
      stored.push_back(
          p.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    set_stored_params(r, stored);
    const char* body = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    r.body = split_statements(body ? body : "");
    catalog_.routines[r.name] = std::move(r);
  }
  sqlite3_finalize(st);
}

// --- statements ------------------------------------------------------------------------

std::unique_ptr<Prepared> SqliteConnection::prepare(const std::string& text) {
  auto p = std::make_unique<Prepared>();
  p->translation = translate(text, catalog_, user_);
  if (p->translation.kind != Translation::Kind::Statement) return p;
  const std::string& sql = p->translation.sql;
  const char* tail = nullptr;
  const int rc =
      sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &p->stmt, &tail);
  if (rc != SQLITE_OK) raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
  if (p->stmt == nullptr) throw Error(Error::Kind::Database, "ORA-00900: invalid SQL statement");
  const std::string first = upper(text.substr(0, text.find_first_of(" \t\r\n(")));
  p->changes_rows = first == "INSERT" || first == "UPDATE" || first == "DELETE";
  const int n = sqlite3_column_count(p->stmt);
  for (int i = 0; i < n; ++i) {
    Column c;
    c.name = sqlite3_column_name(p->stmt, i);
    const char* decl = sqlite3_column_decltype(p->stmt, i);
    const DeclaredType t = parse_declared_type(decl ? decl : "");
    c.type = t.type;
    c.size = t.size;
    c.scale = t.scale;
    if (const char* table = sqlite3_column_table_name(p->stmt, i)) c.origin_table = table;
    if (const char* origin = sqlite3_column_origin_name(p->stmt, i))
      c.origin_column = upper(origin);
    p->columns.push_back(std::move(c));
  }
  // Expression columns have no declared type: the statement's words tell
  // which of them are dates, which SQLite keeps as day numbers.
  const bool untyped = std::any_of(p->columns.begin(), p->columns.end(),
                                   [](const Column& c) { return c.type == DataType::Unknown; });
  if (untyped) {
    const std::set<std::string> dates =
        date_result_columns(text, [this](const std::string& table) { return column_kinds(table); });
    for (Column& c : p->columns)
      if (c.type == DataType::Unknown && dates.count(upper(c.name))) c.type = DataType::DateTime;
  }
  return p;
}

const TableColumnKinds* SqliteConnection::column_kinds(const std::string& table) {
  auto it = column_kinds_.find(table);
  if (it == column_kinds_.end()) {
    std::unique_ptr<TableColumnKinds> kinds;
    const std::vector<Column> columns = table_columns(table);
    if (!columns.empty()) {
      kinds = std::make_unique<TableColumnKinds>();
      for (const Column& c : columns) (*kinds)[c.name] = c.type == DataType::DateTime;
    }
    it = column_kinds_.emplace(table, std::move(kinds)).first;
  }
  return it->second.get();
}

std::int64_t SqliteConnection::run(
    std::string_view sql, const Params& params, const Macros& macros,
    const std::function<void(const std::vector<Column>&)>& on_columns,
    const std::function<void(const std::vector<Value>&)>& on_row, bool execute) {
  if (commits_refused()) throw Error(Error::Kind::Database, kShutdownMessage);
  std::string text = substitute_macros(sql, macros);
  auto it = cache_.find(text);
  if (it == cache_.end()) {
    if (cache_.size() >= kStatementCacheLimit) {
      for (auto i = cache_.begin(); i != cache_.end();)
        i = i->second->busy ? std::next(i) : cache_.erase(i);
    }
    it = cache_.emplace(text, prepare(text)).first;
  }
  Prepared& cached = *it->second;
  switch (cached.translation.kind) {
    case Translation::Kind::Block:
      run_block(cached.translation.steps, params);
      if (on_columns) on_columns({});
      return 0;
    case Translation::Kind::SetRole:
      set_role(cached.translation);
      if (on_columns) on_columns({});
      return 0;
    case Translation::Kind::Statement:
      break;
  }
  (void)execute;
  if (!cached.busy) return step_statement(cached, params, on_columns, on_row);
  // The same text runs again from inside a row callback: use a fresh statement.
  std::unique_ptr<Prepared> fresh = prepare(text);
  return step_statement(*fresh, params, on_columns, on_row);
}

std::int64_t SqliteConnection::step_statement(
    Prepared& p, const Params& params,
    const std::function<void(const std::vector<Column>&)>& on_columns,
    const std::function<void(const std::vector<Value>&)>& on_row) {
  struct Reset {
    Prepared& p;
    ~Reset() {
      sqlite3_reset(p.stmt);
      sqlite3_clear_bindings(p.stmt);
      p.busy = false;
    }
  } reset{p};
  p.busy = true;
  row_sequences_.clear();
  const int count = sqlite3_bind_parameter_count(p.stmt);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(p.stmt, i);
    auto found = name ? params.find(std::string_view(name + 1)) : params.end();
    if (found == params.end()) {
      throw Error(Error::Kind::Database,
                  std::string("ORA-01008: not all variables bound (") + (name ? name : "?") + ")",
                  1008);
    }
    bind_value(p.stmt, i, found->second);
  }
  const int n = static_cast<int>(p.columns.size());
  std::vector<Column> columns = p.columns;
  bool announced = false;
  std::vector<Value> row(static_cast<std::size_t>(n));
  while (true) {
    const int rc = sqlite3_step(p.stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
    if (!on_row) continue;
    for (int i = 0; i < n; ++i)
      row[static_cast<std::size_t>(i)] =
          column_value(p.stmt, i, columns[static_cast<std::size_t>(i)].type);
    if (!announced) {
      // Expression columns take the type of what the first row holds.
      for (int i = 0; i < n; ++i) {
        Column& c = columns[static_cast<std::size_t>(i)];
        if (c.type == DataType::Unknown) c.type = row[static_cast<std::size_t>(i)].type();
      }
      if (on_columns) on_columns(columns);
      announced = true;
    }
    on_row(row);
  }
  if (!announced && on_columns) on_columns(columns);
  return p.changes_rows ? sqlite3_changes64(db_) : 0;
}

// --- anonymous blocks ----------------------------------------------------------------------

// A COMMIT inside a block commits all work of the connection, as in Oracle;
// the caller's transaction levels stay open for what follows.
void SqliteConnection::commit_inside_block(bool keep) {
  if (keep && commits_refused()) throw Error(Error::Kind::Database, kShutdownMessage);
  exec(keep ? "COMMIT" : "ROLLBACK");
  exec("BEGIN IMMEDIATE");
  for (int level = 2; level <= depth_; ++level) exec("SAVEPOINT tarvos_" + std::to_string(level));
}

void SqliteConnection::run_block(const std::vector<BlockStep>& steps, const Params& params) {
  const bool bare = steps.size() == 1 && steps[0].kind != BlockStep::Kind::Call;
  if (bare && depth_ == 0) return;  // auto-commit already made everything durable
  // A block is atomic: it runs in a level of its own, undone if it fails.
  // Outside a transaction that level is deferred, so that a block that only
  // reads (the language procedure) never waits for another writer.
  if (depth_ == 0) {
    exec("BEGIN");
    ++depth_;
  } else {
    start_transaction();
  }
  try {
    for (const BlockStep& step : steps) {
      switch (step.kind) {
        case BlockStep::Kind::Commit:
          commit_inside_block(true);
          break;
        case BlockStep::Kind::Rollback:
          commit_inside_block(false);
          break;
        case BlockStep::Kind::Null:
          break;
        case BlockStep::Kind::Call:
          call_procedure(step, params);
          break;
      }
    }
  } catch (...) {
    rollback();
    throw;
  }
  commit();
}

void SqliteConnection::call_procedure(const BlockStep& step, const Params& params) {
  auto it = catalog_.routines.find(step.routine);
  if (it == catalog_.routines.end() || it->second.function) {
    throw Error(Error::Kind::Database,
                "PLS-00201: identifier '" + upper(step.routine) + "' must be declared", 6550);
  }
  const Routine& proc = it->second;
  std::vector<Value> args;
  if (!step.args_sql.empty()) {
    ResultSet rs = query(step.args_sql, params, {});
    if (!rs.rows.empty()) args = rs.rows[0];
  }
  if (args.size() != proc.params.size()) {
    throw Error(
        Error::Kind::Database,
        "PLS-00306: wrong number or types of arguments in call to '" + upper(step.routine) + "'",
        6550);
  }
  Params bound;
  for (std::size_t i = 0; i < args.size(); ++i) bound[proc.params[i]] = args[i];
  for (const std::string& statement : proc.body) {
    if (upper(statement) == "NULL") continue;  // PL/SQL's empty statement
    execute(statement, bound, {});
  }
}

void SqliteConnection::set_role(const Translation& t) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT password_hash FROM tarvos_role WHERE name = ?", -1, &st,
                         nullptr) != SQLITE_OK)
    raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
  const std::string role = upper(t.role);
  sqlite3_bind_text(st, 1, role.c_str(), static_cast<int>(role.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  const bool found = rc == SQLITE_ROW;
  const char* hash = found ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : nullptr;
  const std::string stored = hash ? hash : "";
  sqlite3_finalize(st);
  if (!found) {
    throw Error(Error::Kind::Database,
                "ORA-01924: role '" + role + "' not granted or does not exist", 1924);
  }
  if (!stored.empty() && !verify_password(t.role_password, stored)) {
    throw Error(Error::Kind::Database,
                "ORA-01979: missing or invalid password for role '" + role + "'", 1979);
  }
  enabled_roles_ = {role};
}

// --- dictionary -------------------------------------------------------------------------------

std::vector<Column> SqliteConnection::table_columns(std::string_view qualified_table) {
  std::vector<Column> out;
  const std::string table = lower(qualified_table);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid", -1, &st,
                         nullptr) != SQLITE_OK)
    raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
  sqlite3_bind_text(st, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    Column c;
    c.name = upper(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    const DeclaredType t = parse_declared_type(decl ? decl : "");
    c.type = t.type;
    c.size = t.size;
    c.scale = t.scale;
    c.origin_table = table;
    c.origin_column = c.name;
    out.push_back(std::move(c));
  }
  sqlite3_finalize(st);
  return out;
}

std::vector<std::string> SqliteConnection::primary_key(std::string_view qualified_table) {
  std::vector<std::pair<int, std::string>> keys;
  const std::string table = lower(qualified_table);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT pk, name FROM pragma_table_info(?) WHERE pk > 0", -1, &st,
                         nullptr) != SQLITE_OK)
    raise_sqlite_error(db_, sqlite3_extended_errcode(db_));
  sqlite3_bind_text(st, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW)
    keys.emplace_back(sqlite3_column_int(st, 0),
                      upper(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
  sqlite3_finalize(st);
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> out;
  for (auto& k : keys) out.push_back(std::move(k.second));
  return out;
}

}  // namespace

std::string database_file_problem(const std::string& path, std::string_view alias) {
  const std::string which =
      "The database file " + path + " of alias \"" + std::string(alias) + "\"";
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return which + " does not exist";
  if (std::filesystem::is_directory(status)) return which + " is a directory";
  if (!std::filesystem::is_regular_file(status)) return which + " is not a file";
  std::ifstream file(path, std::ios::binary);
  if (!file) return which + " cannot be read";
  // Every SQLite database file starts with this header string.
  static constexpr char kMagic[] = "SQLite format 3";
  char head[sizeof kMagic] = {};
  file.read(head, sizeof head);
  if (file.gcount() != sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0)
    return which + " is not a database";
  return {};
}

void interrupt_all() {
  std::lock_guard lock(open_handles_mutex);
  for (sqlite3* db : open_handles) sqlite3_interrupt(db);
}

std::unique_ptr<Connection> open_connection(const std::string& path, const ConnectParams& params) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw Error(Error::Kind::Connect, "The database file " + path + " of alias \"" + params.alias +
                                          "\" does not exist or is not a file");
  }
  sqlite3* db = nullptr;
  const int rc = open_database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &db);
  if (rc != SQLITE_OK) {
    const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const bool out_of_descriptors = db && is_descriptor_shortage(sqlite3_system_errno(db));
    sqlite3_close(db);
    if (out_of_descriptors) throw Error(Error::Kind::OutOfDescriptors, kDescriptorShortageMessage);
    throw Error(Error::Kind::Connect, "Cannot open the database file " + path + ": " + msg, rc);
  }
  auto conn = std::make_unique<SqliteConnection>(db, path);
  conn->log_on(params);
  return conn;
}

}  // namespace db::sqlite
