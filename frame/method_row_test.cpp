// Registry rows deduced from member-function signatures, and the registry's
// refusals.
#include "frame/method_row.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/argument_binder.h"
#include "frame/settings.h"

namespace {

using frame::ParamType;
using frame::ResultType;

// A test module whose members cover the parameter kinds, the optional numbers, the context and
// each result kind the row template accepts.
class TModulo : public frame::ServiceModule {
 public:
  std::string Todos(double d, std::int64_t i, const std::string& s, bool b) {
    // std::to_string prints a double with six decimals, so 1.5 becomes "1.500000"; the bool shows
    // as "1" or "0".
    return std::to_string(d) + "|" + std::to_string(i) + "|" + s + "|" + (b ? "1" : "0");
  }
  double ComContexto(frame::CallContext& call, double d) {
    // A status the caller would not set itself, so the test can see that the context reaching the
    // member is the caller's own.
    call.set_status(299);
    return d * 2;
  }
  nlohmann::ordered_json Objeto(const std::string& s, const nlohmann::ordered_json& o) {
    return {{"s", s}, {"o", o}};
  }
  void Delta(const frame::DeltaList& d) { delta_seen = d.argument.json() != nullptr; }
  bool Nada() { return true; }
  frame::ResultList Lista() { return {}; }
  // An empty string throws, giving the marking row a failure to report.
  bool Falha(const std::string& s) {
    if (s.empty()) throw frame::Error("Recepção não encontrada");
    return true;
  }
  // What each numeric kind hands the member: the value, 0/false, or null.
  std::string Numeros(std::optional<double> od, std::optional<std::int64_t> oi,
                      std::optional<bool> ob, double d, std::int64_t i, bool b) {
    // An empty optional prints "null"; a set one prints through to_string, so an optional bool
    // shows 1 or 0.
    auto show = [](const auto& o) { return o ? std::to_string(*o) : std::string("null"); };
    return show(od) + "|" + show(oi) + "|" + show(ob) + "|" + std::to_string(d) + "|" +
           std::to_string(i) + "|" + std::to_string(b);
  }
  bool delta_seen = false;
};

// Calls the row's stored handler the way the server does, handing the module over as its
// ServiceModule base.
frame::Result run(const frame::ServerMethod& m, TModulo& module, const frame::Arguments& args,
                  frame::CallContext& call) {
  return m.handler(module, args, call);
}

// A row made to mark its failure sets the answer's status line before the
// error goes on; its success leaves the answer alone.
TEST(MethodRow, AMarkingRowSetsTheStatusLineOnFailureOnly) {
  frame::SessionData session;
  frame::ServerSettings settings;
  TModulo module;
  // Wrapping replaces only the handler, so the row still has its single wire parameter.
  const auto row = frame::marking_failure(frame::method<&TModulo::Falha>("Falha", {"S"}));
  EXPECT_EQ(row.params.size(), 1u);

  frame::CallContext ok(session, settings);
  EXPECT_TRUE(std::get<bool>(run(row, module, {frame::Argument(std::string("1"))}, ok).value()));
  // A successful call leaves the status at 0, the value an untouched context reports.
  EXPECT_EQ(ok.status(), 0);

  frame::CallContext failed(session, settings);
  // The wrapper rethrows after marking, so the caller still receives the frame::Error.
  EXPECT_THROW(run(row, module, {frame::Argument(std::string())}, failed), frame::Error);
  EXPECT_EQ(failed.status(), 500);
  EXPECT_EQ(failed.reason(), "Recepção não encontrada");
  EXPECT_EQ(failed.content_type(), "application/json");
}

TEST(MethodRow, KindsComeFromTheSignatureAndArgumentsReachTheMember) {
  frame::SessionData session;
  frame::ServerSettings settings;
  frame::CallContext call(session, settings);
  TModulo module;

  // The four kinds follow the C++ parameter types in order; the names come only from the list.
  const auto todos = frame::method<&TModulo::Todos>("Todos", {"D", "I", "S", "B"});
  ASSERT_EQ(todos.params.size(), 4u);
  EXPECT_EQ(todos.params[0].type, ParamType::Double);
  EXPECT_EQ(todos.params[1].type, ParamType::Integer);
  EXPECT_EQ(todos.params[2].type, ParamType::String);
  EXPECT_EQ(todos.params[3].type, ParamType::Boolean);
  EXPECT_EQ(todos.params[2].name, "S");
  EXPECT_EQ(todos.result, ResultType::String);
  const frame::Arguments args{frame::Argument(1.5), frame::Argument(std::int64_t{7}),
                              frame::Argument(std::string("x")), frame::Argument(true)};
  EXPECT_EQ(std::get<std::string>(run(todos, module, args, call).value()), "1.500000|7|x|1");
  // Null arguments read as 0, "" and false.
  EXPECT_EQ(std::get<std::string>(run(todos, module, frame::Arguments(4), call).value()),
            "0.000000|0||0");

  // The context is passed through and takes no wire name.
  const auto contexto = frame::method<&TModulo::ComContexto>("ComContexto", {"D"});
  // The member takes two C++ parameters but has one wire name, because CallContext& is skipped.
  ASSERT_EQ(contexto.params.size(), 1u);
  EXPECT_EQ(contexto.result, ResultType::Double);
  EXPECT_EQ(std::get<double>(run(contexto, module, {frame::Argument(2.0)}, call).value()), 4.0);
  EXPECT_EQ(call.status(), 299);

  // The wire name may differ from the member's name.
  const auto objeto = frame::method<&TModulo::Objeto>("updateObjeto", {"S", "O"});
  EXPECT_EQ(objeto.params[1].type, ParamType::JsonObject);
  EXPECT_EQ(objeto.result, ResultType::Json);
  const auto answer =
      run(objeto, module, {frame::Argument(std::string("a")), frame::Argument()}, call);
  const auto& json = std::get<std::shared_ptr<const nlohmann::ordered_json>>(answer.value());
  // ordered_json keeps insertion order, so "s" comes before "o".
  EXPECT_EQ(json->dump(), R"({"s":"a","o":null})");

  const auto delta = frame::method<&TModulo::Delta>("ApplyChanges", {"ADeltaList"});
  EXPECT_EQ(delta.params[0].type, ParamType::DeltaList);
  EXPECT_EQ(delta.result, ResultType::None);
  run(delta, module,
      {frame::Argument(std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json{}))},
      call);
  EXPECT_TRUE(module.delta_seen);

  // With no wire parameters, the one-argument overload applies, and the result kind comes from the
  // return type alone.
  EXPECT_EQ(frame::method<&TModulo::Nada>("Nada").result, ResultType::Boolean);
  EXPECT_EQ(frame::method<&TModulo::Lista>("Lista").result, ResultType::ResultList);
}

// A path segment "null" is a null argument in every kind; an optional
// parameter keeps it null, a plain one reads 0 or false; an empty segment is
// no number at all.
TEST(MethodRow, NullAndEmptyArgumentsOfEveryNumericKind) {
  frame::SessionData session;
  frame::ServerSettings settings;
  frame::CallContext call(session, settings);
  TModulo module;
  const auto row = frame::method<&TModulo::Numeros>("Numeros", {"OD", "OI", "OB", "D", "I", "B"});
  // An optional parameter reports the same kind as the plain type inside it.
  EXPECT_EQ(row.params[0].type, ParamType::Double);
  EXPECT_EQ(row.params[1].type, ParamType::Integer);
  EXPECT_EQ(row.params[2].type, ParamType::Boolean);
  struct Case {
    std::vector<std::string> texts;
    const char* answer;  // nullptr: a conversion error
  };
  // Each case's texts are path segments bound by bind_arguments. An empty segment in an optional
  // or plain number, or in an optional bool, is a conversion error; "null" is accepted everywhere.
  const Case cases[] = {
      {{"2.5", "7", "true", "2.5", "7", "true"}, "2.500000|7|1|2.500000|7|1"},
      {{"null", "null", "null", "null", "null", "null"}, "null|null|null|0.000000|0|0"},
      {{"0", "0", "false", "0", "0", "false"}, "0.000000|0|0|0.000000|0|0"},
      {{"", "7", "true", "1", "1", "true"}, nullptr},
      {{"1", "", "true", "1", "1", "true"}, nullptr},
      {{"1", "7", "", "1", "1", "true"}, nullptr},
      {{"1", "7", "true", "", "1", "true"}, nullptr},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The joined path only labels failure messages.
    for (const auto& t : c.texts) joined += "/" + t;
    try {
      const frame::Arguments args =
          frame::bind_arguments(row, c.texts, frame::CallBody{}, settings.limits);
      const frame::Result r = run(row, module, args, call);
      // Sitting inside try, this assertion stops the whole test when a case meant to fail binds
      // successfully.
      ASSERT_NE(c.answer, nullptr) << joined;
      EXPECT_EQ(std::get<std::string>(r.value()), c.answer) << joined;
    } catch (const frame::Error& e) {
      EXPECT_EQ(c.answer, nullptr) << joined << ": " << e.what();
    }
  }
}

TEST(ServiceRegistry, RefusesDuplicatesAndAParameterAfterABodyParameter) {
  // Every class built here is named TModulo, so a second add of any of them repeats the name.
  const auto with = [](std::vector<frame::ServerMethod> methods) {
    return frame::ServerClass{
        .name = "TModulo",
        .factory = [](frame::ModuleContext&) { return std::make_unique<TModulo>(); },
        .methods = std::move(methods)};
  };
  // A handler for hand-built rows that are refused before they could ever run.
  const auto noop = [](frame::ServiceModule&, const frame::Arguments&, frame::CallContext&) {
    return frame::Result();
  };
  frame::ServiceRegistry registry;
  EXPECT_NO_THROW(
      registry.add(with({frame::method<&TModulo::Objeto>("updateObjeto", {"S", "O"})})));
  // The repeated class name is refused even with no methods.
  EXPECT_THROW(registry.add(with({})), std::logic_error);  // the same class again

  frame::ServiceRegistry other;
  // A String parameter listed after a JsonObject is refused.
  const frame::ServerMethod after_body{
      "updateX", {{"O", ParamType::JsonObject}, {"S", ParamType::String}}, ResultType::None, noop};
  EXPECT_THROW(other.add(with({after_body})), std::logic_error);
  // A JsonObject listed after a DeltaList is refused too.
  const frame::ServerMethod after_delta{"updateY",
                                        {{"D", ParamType::DeltaList}, {"O", ParamType::JsonObject}},
                                        ResultType::None,
                                        noop};
  EXPECT_THROW(other.add(with({after_delta})), std::logic_error);
  // Two methods with the same name in one class are refused.
  EXPECT_THROW(other.add(with(
                   {frame::method<&TModulo::Nada>("Nada"), frame::method<&TModulo::Nada>("Nada")})),
               std::logic_error);
  // After three refusals the second registry holds no class, so a refused add leaves nothing
  // behind.
  EXPECT_TRUE(other.classes().empty());
}

}  // namespace
