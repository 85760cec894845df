// Service modules and their server methods: the one registry the dispatcher,
// the argument binder, the query check and any API description read. Each
// module class declares a table of its methods (one row per method, see
// frame/method_row.h) and the catalogue of its statements; only what is in
// that table is reachable.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frame/session_data.h"
#include "frame/settings.h"
#include "frame/table.h"

namespace frame {

class ModuleConnection;
class Query;
class QueryCatalogue;
struct QueryDef;

enum class ParamType { String, Double, Integer, Boolean, JsonObject, DeltaList };
enum class ResultType { None, String, Double, Boolean, Json, ResultList };

// Kind names as the API description and the conversion messages write them.
std::string_view to_string(ParamType type);
std::string_view to_string(ResultType type);
// Kinds only a request body can carry; such a parameter must be the last.
bool is_body_kind(ParamType type);

// One decoded argument of a call; "null" in the path gives a null argument.
class Argument {
 public:
  Argument() = default;
  explicit Argument(std::string v) : v_(std::move(v)) {}
  explicit Argument(double v) : v_(v) {}
  explicit Argument(std::int64_t v) : v_(v) {}
  explicit Argument(bool v) : v_(v) {}
  explicit Argument(std::shared_ptr<const nlohmann::ordered_json> v) : v_(std::move(v)) {}

  bool is_null() const { return v_.index() == 0; }
  // Typed reads; a null argument reads as "", 0 or false.
  std::string text() const;
  double number() const;
  std::int64_t integer() const;
  bool boolean() const;
  // JSON object or delta list body; nullptr when null.
  const nlohmann::ordered_json* json() const;
  // The same, a JSON null when null.
  const nlohmann::ordered_json& json_or_null() const;

 private:
  std::variant<std::monostate, std::string, double, std::int64_t, bool,
               std::shared_ptr<const nlohmann::ordered_json>>
      v_;
};
using Arguments = std::vector<Argument>;

// A delta list argument (the body of ApplyChanges), for frame::apply_delta_list.
struct DeltaList {
  const Argument& argument;
};

// The answer of a read: named tables in the order the method added them. A
// table is produced when the encoder reaches it, so a query the method left
// closed is opened only for encoding.
class ResultList {
 public:
  using Producer = std::function<Table()>;
  void add(std::string name, Producer producer) {
    entries_.push_back({std::move(name), std::move(producer)});
  }
  void add(std::string name, Table table);
  // A module's query, under its own name or an explicit one; a query left
  // closed is opened only for encoding and closed again.
  void add(Query& query);
  void add(std::string name, Query& query);
  // The answer of one query under its own name.
  static ResultList of(Query& query);
  struct Entry {
    std::string name;
    Producer produce;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// What a server method returns.
class Result {
 public:
  Result() = default;  // no result (a procedure)
  Result(std::string v) : v_(std::move(v)) {}
  Result(const char* v) : v_(std::string(v)) {}
  Result(double v) : v_(v) {}
  Result(bool v) : v_(v) {}
  Result(ResultList v) : v_(std::move(v)) {}
  static Result json(nlohmann::ordered_json value);

  const auto& value() const { return v_; }

 private:
  std::variant<std::monostate, std::string, double, bool,
               std::shared_ptr<const nlohmann::ordered_json>, ResultList>
      v_;
};

// The current call as a module sees it: its session's data, the server's
// settings, and the answer hooks. Some write paths set the HTTP status, the
// reason phrase and the content type themselves before raising or swallowing
// an error; the dispatcher honours what they set.
class CallContext {
 public:
  CallContext(SessionData& session, const ServerSettings& settings)
      : session_(session), settings_(settings) {}
  SessionData& session() { return session_; }
  const ServerSettings& settings() const { return settings_; }

  void set_status(int status) { status_ = status; }
  // A failure reported on the answer itself: status 500 with the message as
  // reason phrase, and the content type when one is given.
  void mark_failed(std::string message, std::string content_type = {}) {
    status_ = 500;
    reason_ = std::move(message);
    if (!content_type.empty()) content_type_ = std::move(content_type);
  }
  void set_reason(std::string reason) { reason_ = std::move(reason); }
  void set_content_type(std::string type) { content_type_ = std::move(type); }
  // Replaces the whole answer body with raw text (for answers that are not a
  // JSON envelope, e.g. the print-server relay's failure text).
  void set_raw_body(std::string body) {
    raw_body_ = std::move(body);
    has_raw_body_ = true;
  }

  int status() const { return status_; }
  const std::string& reason() const { return reason_; }
  const std::string& content_type() const { return content_type_; }
  bool has_raw_body() const { return has_raw_body_; }
  const std::string& raw_body() const { return raw_body_; }

 private:
  SessionData& session_;
  const ServerSettings& settings_;
  int status_ = 0;  // 0: the dispatcher's default
  std::string reason_;
  std::string content_type_;
  std::string raw_body_;
  bool has_raw_body_ = false;
};

// Base of the service modules (TMarvane, TAbate, ...). One instance per
// session and class, created at the session's first call to the class and
// freed with the session. The instance keeps one working copy of each
// statement it uses; the dispatcher brings every copy back to its definition
// (no rows, parameters, macros or conditions) before each call.
class ServiceModule {
 public:
  ServiceModule();
  // A module whose statements run on `connection` (a member of the module:
  // only its address is kept here, it is not used during construction).
  explicit ServiceModule(ModuleConnection& connection);
  virtual ~ServiceModule();
  ServiceModule(const ServiceModule&) = delete;
  ServiceModule& operator=(const ServiceModule&) = delete;

  // The instance's working copy of a statement, made at first use; it lives
  // as long as the instance, so a result list may hold it until encoding.
  Query& query(const QueryDef& def);
  // Called by the dispatcher before every call.
  void begin_call();

 private:
  ModuleConnection* connection_ = nullptr;
  std::vector<std::unique_ptr<Query>> queries_;
};

// What a module instance is created with.
struct ModuleContext {
  SessionData& session;
  const ServerSettings& settings;
};

struct Param {
  std::string name;
  ParamType type;
};

// One server method as the dispatcher, the binder and the proxy generator see
// it: wire name, parameters in order with their wire names and kinds, result
// kind and the handler that reads the bound arguments. Modules write these
// with frame::method (frame/method_row.h), which deduces the kinds.
struct ServerMethod {
  using Handler = std::function<Result(ServiceModule&, const Arguments&, CallContext&)>;
  std::string name;
  std::vector<Param> params;
  ResultType result = ResultType::None;
  Handler handler;
};

struct ServerClass {
  using Factory = std::function<std::unique_ptr<ServiceModule>(ModuleContext&)>;
  std::string name;
  Factory factory;
  std::vector<ServerMethod> methods;
  // Every statement of the module (nullptr: a module without database).
  const QueryCatalogue* queries = nullptr;

  const ServerMethod* find(std::string_view method_name) const;  // exact name
};

// The server's classes. To enumerate the API (for the JavaScript proxy or a
// description): classes(), then each class's methods with their params
// (name, kind) and result kind; to_string gives the kinds' names.
class ServiceRegistry {
 public:
  // Throws std::logic_error on a duplicate class or method name, a method
  // without handler, or a parameter after a body parameter.
  void add(ServerClass server_class);
  const ServerClass* find(std::string_view class_name) const;  // exact name
  const std::vector<ServerClass>& classes() const { return classes_; }

 private:
  std::vector<ServerClass> classes_;
};

}  // namespace frame
