// How the proxy reaches each kind of method: verb, quoting and body.
#include "web/js_proxy.h"

#include <gtest/gtest.h>

namespace {

// One row per branch of proxy_call. A verb prefix wins over a body parameter, so
// "updateNotificacao" is POST "Notificacao", unquoted. Without a prefix, a body parameter means
// POST with the quoted full name, and otherwise GET.
TEST(ProxyCall, VerbAndPathNameByKindOfMethod) {
  using web::ProxyMethod;
  struct Case {
    ProxyMethod method;
    const char* verb;
    const char* path_name;
    bool quoted;
  } cases[] = {
      {{"GetCracha", {{"Cracha", "String", false}}}, "GET", "GetCracha", false},
      {{"GetDate", {}}, "GET", "GetDate", false},
      {{"ApplyChanges", {{"ADeltaList", "TFDJSONDeltas", true}}}, "POST", "ApplyChanges", true},
      {{"DoPrintServer", {{"JSONPrint", "TJSONObject", true}}}, "POST", "DoPrintServer", true},
      {{"updateNotificacao", {{"mensagem", "TJSONObject", true}}}, "POST", "Notificacao", false},
      {{"updateClassificacaoAutomatica", {{"o", "TJSONObject", true}}},
       "POST",
       "ClassificacaoAutomatica",
       false},
      {{"acceptObjeto", {{"o", "TJSONObject", true}}}, "PUT", "Objeto", false},
      {{"cancelItem", {{"Id", "String", false}}}, "DELETE", "Item", false},
      {{"update", {}}, "GET", "update", false},
  };
  for (const Case& c : cases) {
    const web::ProxyCall call = web::proxy_call(c.method);
    // The method name tells which row failed.
    EXPECT_EQ(call.verb, c.verb) << c.method.name;
    EXPECT_EQ(call.path_name, c.path_name) << c.method.name;
    EXPECT_EQ(call.quoted, c.quoted) << c.method.name;
  }
}

// "class" is reserved and "B c" holds a space, so both parameters become arg1 and arg2 by
// position. The method name is written as a JSON string literal, with its quote backslash-escaped.
TEST(JsProxy, NamesAreQuotedAndParametersMadeIdentifiers) {
  const std::string text = web::generate_js_proxy(
      {{"TAbate", {{"Get\"x</script>", {{"class", "String", false}, {"B c", "String", false}}}}}});
  EXPECT_NE(text.find("Tarvos.classes[\"TAbate\"][\"Get\\\"x</script>\"] = function (arg1, arg2)"),
            std::string::npos)
      << text;
  // "TAbate" is a valid identifier, so the class object is also exposed as a global.
  EXPECT_NE(text.find("global[\"TAbate\"] = Tarvos.classes[\"TAbate\"];"), std::string::npos);
}

}  // namespace
