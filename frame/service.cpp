// Server-method registry, arguments and results.
#include "frame/service.h"

#include <nlohmann/json.hpp>

#include "frame/query.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace frame {

// The body kinds are named TJSONObject and TFDJSONDeltas. The "?" after the switch covers values
// outside the enumeration.
std::string_view to_string(ParamType type) {
  switch (type) {
    case ParamType::String:
      return "String";
    case ParamType::Double:
      return "Double";
    case ParamType::Integer:
      return "Integer";
    case ParamType::Boolean:
      return "Boolean";
    case ParamType::JsonObject:
      return "TJSONObject";
    case ParamType::DeltaList:
      return "TFDJSONDeltas";
  }
  return "?";
}

std::string_view to_string(ResultType type) {
  switch (type) {
    case ResultType::None:
      return "void";
    case ResultType::String:
      return "String";
    case ResultType::Double:
      return "Double";
    case ResultType::Boolean:
      return "Boolean";
    case ResultType::Json:
      return "TJSONObject";
    case ResultType::ResultList:
      return "TFDJSONDataSets";
  }
  return "?";
}

bool is_body_kind(ParamType type) {
  return type == ParamType::JsonObject || type == ParamType::DeltaList;
}

// A null argument gives an empty string, and so does a null JSON pointer. Integers go through
// std::to_string, and JSON through its compact dump.
std::string Argument::text() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(double d) const {
      // Doubles go through the JSON writer, so 2.5 gives "2.5", 3.0 gives "3.0", and a non-finite
      // value gives "null".
      std::string s = nlohmann::ordered_json(d).dump();
      return s;
    }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::shared_ptr<const nlohmann::ordered_json>& j) const {
      return j ? j->dump() : std::string();
    }
  };
  return std::visit(Visitor{}, v_);
}

// Strings and JSON are not parsed and read as 0.
double Argument::number() const {
  if (auto d = std::get_if<double>(&v_)) return *d;
  if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  return 0;
}

std::int64_t Argument::integer() const {
  if (auto i = std::get_if<std::int64_t>(&v_)) return *i;
  // Doubles round to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives
  // -3.
  if (auto d = std::get_if<double>(&v_)) return static_cast<std::int64_t>(std::llround(*d));
  if (auto b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  return 0;
}

// Any other kind falls back to number(): 0 is false and any other number is true, so text is
// always false.
bool Argument::boolean() const {
  if (auto b = std::get_if<bool>(&v_)) return *b;
  return number() != 0;
}

const nlohmann::ordered_json* Argument::json() const {
  if (auto j = std::get_if<std::shared_ptr<const nlohmann::ordered_json>>(&v_)) return j->get();
  return nullptr;
}

// A function-local static, so a reference can be returned even when the argument is null.
const nlohmann::ordered_json& Argument::json_or_null() const {
  static const nlohmann::ordered_json null_value;
  const nlohmann::ordered_json* j = json();
  return j ? *j : null_value;
}

ServiceModule::ServiceModule() = default;
ServiceModule::ServiceModule(ModuleConnection& connection) : connection_(&connection) {}
ServiceModule::~ServiceModule() = default;

// Working copies are found by the definition's address, not by its name, in a linear search, so
// the same QueryDef always gives the same Query. A definition that is not yet copied throws
// logic_error when the module has no connection.
Query& ServiceModule::query(const QueryDef& def) {
  for (const auto& q : queries_)
    if (&q->def() == &def) return *q;
  if (!connection_)
    throw std::logic_error("Query " + def.name + " asked of a module without a connection");
  // Each Query sits behind a unique_ptr, so its address stays fixed as the vector grows, and
  // references already handed out stay valid.
  return *queries_.emplace_back(std::make_unique<Query>(def, *connection_));
}

void ServiceModule::begin_call() {
  // Closes every working copy made so far; copies are only closed here, never dropped.
  for (const auto& q : queries_) q->close();
}

void ResultList::add(std::string name, Table table) {
  // The table is moved into shared storage once, and each call of the producer returns a copy of
  // it.
  auto shared = std::make_shared<Table>(std::move(table));
  add(std::move(name), [shared] { return *shared; });
}

Result Result::json(nlohmann::ordered_json value) {
  Result r;
  // Held behind a pointer to const, so copies of the Result share one JSON tree.
  r.v_ = std::make_shared<const nlohmann::ordered_json>(std::move(value));
  return r;
}

const ServerMethod* ServerClass::find(std::string_view method_name) const {
  for (const auto& m : methods)
    if (m.name == method_name) return &m;
  return nullptr;
}

// Checks run in this order: a unique class name, a factory, then for each method a unique name, a
// handler, and body parameters last. If any check throws, nothing is added. For example,
// parameters (a String, b DeltaList) pass, while (b DeltaList, a String) throw and name a.
void ServiceRegistry::add(ServerClass server_class) {
  if (find(server_class.name))
    throw std::logic_error("Duplicate server class " + server_class.name);
  if (!server_class.factory)
    throw std::logic_error("Server class without factory: " + server_class.name);
  std::set<std::string, std::less<>> names;
  for (const auto& m : server_class.methods) {
    if (!names.insert(m.name).second)
      throw std::logic_error("Duplicate server method " + server_class.name + "." + m.name);
    if (!m.handler) throw std::logic_error("Server method without handler: " + m.name);
    // A body kind takes the body (or its "_parameters" element): whatever
    // followed could only be filled by position inside that body.
    for (std::size_t i = 0; i + 1 < m.params.size(); ++i)
      if (is_body_kind(m.params[i].type))
        throw std::logic_error("Parameter " + m.params[i + 1].name + " of " + server_class.name +
                               "." + m.name + " follows the body parameter " + m.params[i].name);
  }
  // Classes keep their registration order, and find returns the first match; duplicates never get
  // this far.
  classes_.push_back(std::move(server_class));
}

const ServerClass* ServiceRegistry::find(std::string_view class_name) const {
  for (const auto& c : classes_)
    if (c.name == class_name) return &c;
  return nullptr;
}

}  // namespace frame
