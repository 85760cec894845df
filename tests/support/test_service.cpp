// The test-only service-module classes.
#include "tests/support/test_service.h"

#include <nlohmann/json.hpp>

#include <atomic>

#include "frame/error.h"

namespace test_support {

namespace {

using frame::Arguments;
using frame::CallContext;
using frame::ParamType;
using frame::Result;
using frame::ResultType;

class TTeste : public frame::ServiceModule {
 public:
  // Contador increments this. Each instance counts only its own calls, so an answer of 2 shows the
  // same instance served an earlier call.
  int calls = 0;
};

// Converts an argument to JSON by the declared type, and a null argument stays null whatever the
// type. Other types give the argument's JSON, or null when it has none.
nlohmann::ordered_json describe(const frame::Argument& a, ParamType type) {
  if (a.is_null()) return nullptr;
  switch (type) {
    case ParamType::String:
      return a.text();
    case ParamType::Double:
      return a.number();
    case ParamType::Integer:
      return a.integer();
    case ParamType::Boolean:
      return a.boolean();
    default:
      return a.json() ? *a.json() : nlohmann::ordered_json();
  }
}

// Answers the decoded arguments as a JSON array, so tests see what the binder did.
Result echo_of(const Arguments& args, std::initializer_list<ParamType> types) {
  // Positions follow the types list, one element per entry.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  std::size_t i = 0;
  for (ParamType t : types) out.push_back(describe(args[i++], t));
  return Result::json(out);
}

// Makes a table with rows 1..rows: ID is the number and NOME is "linha N", so small_table("q", 2)
// holds (1, "linha 1") and (2, "linha 2").
frame::Table small_table(const std::string& name, int rows) {
  frame::Table t;
  t.name = name;
  t.fields = {{.name = "ID", .type = db::DataType::Integer},
              {.name = "NOME", .type = db::DataType::Text, .size = 40}};
  for (int i = 1; i <= rows; ++i)
    t.add_row({db::Value(i), db::Value("linha " + std::to_string(i))});
  return t;
}

// Counts factory calls of TFalhaCriacao across the whole program; an atomic so parallel creations
// never share a count.
std::atomic<int> creations{0};

// Rows written by hand: these methods read the bound arguments themselves,
// nulls included, because the tests of argument binding look at them.
template <class M>
frame::ServerMethod raw(std::string name, std::vector<frame::Param> params, ResultType result,
                        Result (*handler)(M&, const Arguments&, CallContext&)) {
  // static_cast assumes the module really is an M. Each method must be registered under the class
  // whose factory makes an M.
  return frame::ServerMethod{
      std::move(name), std::move(params), result,
      [handler](frame::ServiceModule& m, const Arguments& a, CallContext& c) {
        return handler(static_cast<M&>(m), a, c);
      }};
}

class TFalhaCriacao : public frame::ServiceModule {};

}  // namespace

const frame::ServiceRegistry& test_registry() {
  // Built once, on the first call, and shared by every test of the program.
  static const frame::ServiceRegistry registry = [] {
    frame::ServiceRegistry r;
    r.add(frame::ServerClass{
        .name = "TTeste",
        .factory = [](frame::ModuleContext&) { return std::make_unique<TTeste>(); },
        .methods = {
            raw<TTeste>("Texto", {{"Valor", ParamType::String}}, ResultType::String,
                        [](TTeste&, const Arguments& a, CallContext&) -> Result {
                          // A null argument answers JSON null instead of empty text.
                          if (a[0].is_null()) return Result::json(nullptr);
                          return a[0].text();
                        }),
            raw<TTeste>("Tipos",
                        {{"S", ParamType::String},
                         {"D", ParamType::Double},
                         {"I", ParamType::Integer},
                         {"B", ParamType::Boolean}},
                        ResultType::Json,
                        [](TTeste&, const Arguments& a, CallContext&) {
                          return echo_of(a, {ParamType::String, ParamType::Double,
                                             ParamType::Integer, ParamType::Boolean});
                        }),
            raw<TTeste>("Dobro", {{"Valor", ParamType::Double}}, ResultType::Double,
                        [](TTeste&, const Arguments& a, CallContext&) -> Result {
                          return a[0].number() * 2;
                        }),
            raw<TTeste>("Nada", {}, ResultType::None,
                        [](TTeste&, const Arguments&, CallContext&) { return Result(); }),
            raw<TTeste>("Contador", {}, ResultType::Double,
                        [](TTeste& m, const Arguments&, CallContext&) -> Result {
                          return static_cast<double>(++m.calls);
                        }),
            raw<TTeste>("Sessao", {{"Chave", ParamType::String}}, ResultType::String,
                        [](TTeste&, const Arguments& a, CallContext& c) -> Result {
                          // Answers the value this call's session holds under the given key.
                          return c.session().get(a[0].text());
                        }),
            raw<TTeste>("updateObjeto", {{"Objeto", ParamType::JsonObject}}, ResultType::Json,
                        [](TTeste&, const Arguments& a, CallContext&) {
                          return echo_of(a, {ParamType::JsonObject});
                        }),
            // A body parameter comes last: the text before it
            // arrives in the path or as a "_parameters" element.
            raw<TTeste>(
                "updateObjetoComTexto",
                {{"Texto", ParamType::String}, {"Objeto", ParamType::JsonObject}}, ResultType::Json,
                [](TTeste&, const Arguments& a, CallContext&) {
                  return echo_of(a, {ParamType::String, ParamType::JsonObject});
                }),
            raw<TTeste>("acceptObjeto", {{"Objeto", ParamType::JsonObject}}, ResultType::None,
                        [](TTeste&, const Arguments&, CallContext&) { return Result(); }),
            raw<TTeste>("cancelItem", {{"Id", ParamType::String}}, ResultType::String,
                        [](TTeste&, const Arguments& a, CallContext&) -> Result {
                          return "cancelado " + a[0].text();
                        }),
            raw<TTeste>("Tabelas", {}, ResultType::ResultList,
                        [](TTeste&, const Arguments&, CallContext&) -> Result {
                          frame::ResultList list;
                          // One table is built at once and the other is given as a function.
                          // ResultList takes both forms.
                          list.add("tCamara", small_table("qCamara", 2));
                          list.add("qLinha", [] { return small_table("qLinha", 3); });
                          return list;
                        }),
            raw<TTeste>("TabelaQuebrada", {}, ResultType::ResultList,
                        [](TTeste&, const Arguments&, CallContext&) -> Result {
                          frame::ResultList list;
                          // This table throws only when the list asks for it, after the method has
                          // returned.
                          list.add("tFalha", []() -> frame::Table {
                            throw std::runtime_error("Falha ao abrir tFalha");
                          });
                          return list;
                        }),
            raw<TTeste>("Falha", {{"Mensagem", ParamType::String}}, ResultType::None,
                        [](TTeste&, const Arguments& a, CallContext&) -> Result {
                          throw frame::Error(a[0].text());
                        }),
            // Sets status, reason and content type, then raises or swallows,
            // as the write paths of several modules do.
            raw<TTeste>("FalhaComStatus",
                        {{"Mensagem", ParamType::String}, {"Engolir", ParamType::Boolean}},
                        ResultType::None,
                        [](TTeste&, const Arguments& a, CallContext& c) -> Result {
                          // Status, reason and content type are set before the method either
                          // returns or throws.
                          c.set_status(500);
                          c.set_reason(a[0].text());
                          c.set_content_type("application/json;charset=UTF-8");
                          // When Engolir is true, the method returns an empty result and the
                          // settings above stay in place.
                          if (a[1].boolean()) return Result();
                          throw frame::Error(a[0].text());
                        }),
        }});
    r.add(frame::ServerClass{
        .name = "TFalhaCriacao",
        .factory = [](frame::ModuleContext&) -> std::unique_ptr<frame::ServiceModule> {
          // Odd-numbered creations throw and even ones succeed. For example, creations 1 and 3
          // fail while 2 and 4 give a module, so a second attempt after a failure works.
          if (++creations % 2 == 1) throw frame::Error("ORA-12541: TNS:no listener");
          return std::make_unique<TFalhaCriacao>();
        },
        .methods = {raw<TFalhaCriacao>(
            "Ok", {}, ResultType::String,
            [](TFalhaCriacao&, const Arguments&, CallContext&) -> Result { return "ok"; })}});
    return r;
  }();
  return registry;
}

}  // namespace test_support
