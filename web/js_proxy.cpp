// Generation of the JavaScript client proxy. The fixed part (sessions,
// encoding, errors) is one block of script; each method adds one line that
// names its class, verb, path name and parameters.
#include "web/js_proxy.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <set>

namespace web {

namespace {

// The run-time part of the proxy. A call sends the session id in "Pragma"
// once the server gave one, else the Basic credentials that open a session;
// a 403 "SessionExpired" answer to a call that named a session is retried
// once in a new session.
constexpr const char* kRuntime = R"JS((function (global) {
  "use strict";

  var connection = { base: "", user: "", password: "", session: "" };

  function ServerError(status, message, answer) {
    var error = new Error(message);
    error.name = "ServerError";
    error.status = status;
    error.answer = answer;
    return error;
  }

  function basicAuthorization(user, password) {
    var bytes = new TextEncoder().encode(user + ":" + password);
    var text = "";
    for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
    return "Basic " + btoa(text);
  }

  // One path segment: "null" for null, an empty segment for "".
  function segment(value) {
    if (value === null || value === undefined) return "null";
    return encodeURIComponent(String(value));
  }

  // The server percent-encodes what a status line cannot carry.
  function reasonOf(response) {
    try {
      return decodeURIComponent(response.statusText);
    } catch (e) {
      return response.statusText;
    }
  }

  function send(verb, path, body, retried) {
    var headers = {};
    var named = connection.session;
    if (named) headers["Pragma"] = "dssession=" + named;
    else headers["Authorization"] = basicAuthorization(connection.user, connection.password);
    var init = { method: verb, headers: headers, cache: "no-store", credentials: "omit" };
    if (body !== undefined) {
      headers["Content-Type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    return fetch(connection.base + path, init).then(function (response) {
      var pragma = /(?:^|,)\s*dssession=([^,]*)/i.exec(response.headers.get("Pragma") || "");
      if (pragma) connection.session = pragma[1];
      return response.text().then(function (text) {
        var answer = null;
        try {
          answer = text ? JSON.parse(text) : null;
        } catch (e) {
          answer = null;
        }
        if (response.status === 403 && named && !retried && answer && typeof answer === "object" &&
            "SessionExpired" in answer) {
          if (connection.session === named) connection.session = "";
          return send(verb, path, body, true);
        }
        if (!response.ok) {
          var message = answer && typeof answer === "object" && "error" in answer
                            ? String(answer.error) : reasonOf(response);
          throw ServerError(response.status, message, answer);
        }
        if (!answer || !Array.isArray(answer.result))
          throw ServerError(response.status, reasonOf(response), answer);
        return answer;
      });
    });
  }

  function request(className, verb, pathName, quoted, pathArgs, body) {
    var name = encodeURIComponent(pathName);
    var path = "/datasnap/rest/" + encodeURIComponent(className) + "/" +
               (quoted ? "%22" + name + "%22" : name);
    for (var i = 0; i < pathArgs.length; i++) path += "/" + segment(pathArgs[i]);
    return send(verb, path, body, false);
  }

  // A method's return value (undefined for a procedure).
  function call(className, verb, pathName, quoted, pathArgs, body) {
    return request(className, verb, pathName, quoted, pathArgs, body).then(function (answer) {
      return answer.result.length ? answer.result[0] : undefined;
    });
  }

  var Tarvos = {
    classes: {},
    // Credentials for the next session; base is the script name of the server.
    connect: function (user, password, base) {
      connection.user = user || "";
      connection.password = password || "";
      connection.base = base || "";
      connection.session = "";
    },
    session: function () { return connection.session; },
    // Goes on with a session id kept from earlier (a stale one is replaced
    // by a new session at the next call).
    useSession: function (id) { connection.session = id || ""; },
    // The whole JSON answer of a call by class and method name, arguments in
    // parameter order (the method invoker page).
    invoke: function (className, methodName, args) {
      var found = null;
      for (var i = 0; i < Tarvos.methods.length; i++) {
        var m = Tarvos.methods[i];
        if (m.className === className && m.name === methodName) found = m;
      }
      if (!found) return Promise.reject(ServerError(0, "Unknown method " + className + "." + methodName, null));
      var pathArgs = [];
      var body;
      for (var j = 0; j < found.params.length; j++) {
        if (found.params[j].inBody) body = args[j];
        else pathArgs.push(args[j]);
      }
      return request(className, found.verb, found.pathName, found.quoted, pathArgs, body);
    }
  };
)JS";

bool is_js_identifier(const std::string& name) {
  static const std::set<std::string> reserved = {
      "break",      "case",      "catch",   "class",    "const",     "continue",  "debugger",
      "default",    "delete",    "do",      "else",     "enum",      "export",    "extends",
      "false",      "finally",   "for",     "function", "if",        "import",    "in",
      "instanceof", "new",       "null",    "return",   "super",     "switch",    "this",
      "throw",      "true",      "try",     "typeof",   "var",       "void",      "while",
      "with",       "yield",     "let",     "static",   "await",     "arguments", "eval",
      "implements", "interface", "package", "private",  "protected", "public"};
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  return !reserved.count(name);
}

std::string quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

ProxyCall proxy_call(const ProxyMethod& method) {
  // Methods that carry a verb's prefix in their own name are reached with that
  // verb on the rest of the name.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kPrefixes = {
      {{"update", "POST"}, {"accept", "PUT"}, {"cancel", "DELETE"}}};
  for (const auto& [prefix, verb] : kPrefixes)
    if (method.name.size() > prefix.size() && method.name.starts_with(prefix))
      return {std::string(verb), method.name.substr(prefix.size()), false};
  for (const ProxyParam& p : method.params)
    if (p.in_body) return {"POST", method.name, true};
  return {"GET", method.name, false};
}

std::string generate_js_proxy(const std::vector<ProxyClass>& classes) {
  std::string out =
      "// Tarvos server functions: JavaScript client of the server's REST calls,\n"
      "// written by the server from its method registry. Do not edit: the server\n"
      "// writes it again when the server program is newer.\n";
  out += kRuntime;
  nlohmann::json methods = nlohmann::json::array();
  for (const ProxyClass& c : classes) {
    out += "\n";
    const std::string object = "Tarvos.classes[" + quoted(c.name) + "]";
    out += "  " + object + " = {};\n";
    for (const ProxyMethod& m : c.methods) {
      const ProxyCall how = proxy_call(m);
      std::string params, path_args, body = "undefined";
      nlohmann::json described = nlohmann::json::array();
      for (std::size_t i = 0; i < m.params.size(); ++i) {
        const ProxyParam& p = m.params[i];
        const std::string name = is_js_identifier(p.name) ? p.name : "arg" + std::to_string(i + 1);
        if (!params.empty()) params += ", ";
        params += name;
        if (p.in_body) {
          body = name;
        } else {
          if (!path_args.empty()) path_args += ", ";
          path_args += name;
        }
        described.push_back({{"name", p.name}, {"type", p.type}, {"inBody", p.in_body}});
      }
      out += "  " + object + "[" + quoted(m.name) + "] = function (" + params + ") {\n";
      out += "    return call(" + quoted(c.name) + ", " + quoted(how.verb) + ", " +
             quoted(how.path_name) + ", " + (how.quoted ? "true" : "false") + ", [" + path_args +
             "], " + body + ");\n  };\n";
      methods.push_back({{"className", c.name},
                         {"name", m.name},
                         {"verb", how.verb},
                         {"pathName", how.path_name},
                         {"quoted", how.quoted},
                         {"params", described}});
    }
    if (is_js_identifier(c.name)) out += "  global[" + quoted(c.name) + "] = " + object + ";\n";
  }
  out += "\n  Tarvos.methods = " +
         methods.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + ";\n";
  out += "  global.Tarvos = Tarvos;\n})(typeof window !== \"undefined\" ? window : this);\n";
  return out;
}

}  // namespace web
