// The REST dispatcher of the service-call contract.
#include "web/rest_dispatcher.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <vector>

#include "db/error.h"
#include "frame/argument_binder.h"
#include "frame/error.h"
#include "frame/result_encoder.h"
#include "frame/server_log.h"
#include "web/authentication.h"
#include "web/url.h"

namespace web {

namespace {

// Used for every 500 caused by the path's shape: a path outside "/datasnap/rest/", a missing or
// empty class or method segment, or a quoted method name that is unbalanced or empty.
constexpr std::string_view kInvalidFormat =
    "Invalid request format. /className/methodName and eventual parameters expected.";

// Compact output (indent -1, no ASCII escaping), and invalid UTF-8 in any string is replaced
// rather than making dump throw, so an answer built from arbitrary text can still be serialized.
HttpResponse json_answer(int status, const nlohmann::ordered_json& body) {
  HttpResponse r;
  r.status = status;
  r.body = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return r;
}

// The error envelope is a single-member object, {"error": message}.
HttpResponse error_answer(int status, std::string_view message) {
  return json_answer(status, nlohmann::ordered_json{{"error", message}});
}

// The server cannot take the call now (sessions at their limit, no file
// descriptor left): 503, with the message both in the body and as the reason
// phrase, where terminals read a failure's message.
HttpResponse unavailable_answer(const std::string& message) {
  HttpResponse r = error_answer(503, message);
  r.reason = message;
  return r;
}

// True only for a db::Error of kind OutOfDescriptors. Any other exception type, or any other
// db::Error kind, gives false; callers use it to choose 503 over the ordinary failure answer.
bool out_of_descriptors(const std::exception& e) {
  const auto* error = dynamic_cast<const db::Error*>(&e);
  return error && error->kind() == db::Error::Kind::OutOfDescriptors;
}

// Splits the part of the path after "/datasnap/rest/" on '/', decoding the
// segments that contain '%'. An empty segment is an empty-string argument.
// nullopt when a segment, raw or decoded, is not UTF-8.
std::optional<std::vector<std::string>> split_segments(std::string_view rest) {
  std::vector<std::string> segments;
  while (true) {
    auto slash = rest.find('/');
    // On the last segment slash is npos, and substr(0, npos) takes the whole remainder.
    std::string_view raw = rest.substr(0, slash);
    if (raw.find('%') != std::string_view::npos) {
      auto decoded = percent_decode(raw);
      // One undecodable segment fails the whole split, so dispatch answers 400 and does not call
      // with fewer arguments.
      if (!decoded) return std::nullopt;
      segments.push_back(std::move(*decoded));
    } else {
      if (!is_valid_utf8(raw)) return std::nullopt;
      segments.emplace_back(raw);
    }
    // The loop ends only after pushing the segment with no slash after it. "A/b/" gives "A", "b",
    // "" (the trailing slash adds an empty argument), and an empty rest gives one empty segment,
    // which dispatch then rejects as too few.
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return segments;
}

// The session id named by the query ("SESSIONID" or "sid", any case) or, when
// neither is present, by the "dssession" pair of the Pragma header.
std::string requested_session_id(
    const HttpRequest& request,
    const std::map<std::string, std::string, db::CaseInsensitiveLess>& query) {
  // The query map compares case-insensitively, so "sessionid" also matches here; when both names
  // are present, SESSIONID wins over sid.
  if (auto it = query.find("SESSIONID"); it != query.end()) return it->second;
  if (auto it = query.find("sid"); it != query.end()) return it->second;
  std::string_view pragma_text;
  const std::string pragma = request.header("Pragma");
  pragma_text = pragma;
  while (!pragma_text.empty()) {
    auto comma = pragma_text.find(',');
    std::string_view pair = pragma_text.substr(0, comma);
    pragma_text =
        comma == std::string_view::npos ? std::string_view() : pragma_text.substr(comma + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    auto eq = pair.find('=');
    // A pair without '=' is skipped and cannot name a session.
    if (eq == std::string_view::npos) continue;
    std::string_view name = pair.substr(0, eq);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // Equality through the ordering: neither name is less than the other, so "DSSession" matches
    // as well. Example: "no-cache, dssession=abc , dssessionexpires=5" yields "abc".
    if (!db::CaseInsensitiveLess{}(name, "dssession") &&
        !db::CaseInsensitiveLess{}("dssession", name)) {
      std::string_view value = pair.substr(eq + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      // The first matching pair wins. Its value is trimmed of spaces only and may be empty; an
      // empty result counts as no session named, so dispatch falls back to credentials.
      return std::string(value);
    }
  }
  return {};
}

// A POST body sent as one form field ("name=value") carries its value as the
// JSON text.
std::string effective_body(const HttpRequest& request) {
  const std::string& body = request.body;
  // Any method but POST, a body of zero or one byte, or a body that already starts like JSON ('['
  // or '{') passes unchanged.
  if (request.method != "POST" || body.size() <= 1 || body.front() == '[' || body.front() == '{')
    return body;
  const std::string type = request.header("Content-Type");
  // A substring test, so a Content-Type with parameters (such as a charset) still qualifies.
  if (type.find("application/x-www-form-urlencoded") == std::string::npos) return body;
  // Several form fields ('&') are not unwrapped; the body goes to the binder as sent.
  if (body.find('&') != std::string::npos) return body;
  auto eq = body.find('=');
  // There must be a non-empty field name before the first '='.
  if (eq == std::string::npos || eq == 0) return body;
  auto value = percent_decode(std::string_view(body).substr(eq + 1), true);
  // A value that fails to decode leaves the original body, "name=" included.
  return value ? *value : body;
}

}  // namespace

// Only references to registry, sessions and settings are kept, so all three must outlive the
// dispatcher.
RestDispatcher::RestDispatcher(const frame::ServiceRegistry& registry, SessionManager& sessions,
                               const frame::ServerSettings& settings, std::string module_dir)
    : registry_(registry),
      sessions_(sessions),
      settings_(settings),
      module_dir_(std::move(module_dir)) {}

HttpResponse RestDispatcher::handle(const HttpRequest& request) const {
  // Timed from before dispatch, so the logged duration includes parsing, session lookup or
  // opening, and the call itself.
  const auto started = std::chrono::steady_clock::now();
  CallRecord record;
  HttpResponse response = dispatch(request, record);
  // Only answers with status 400 and above are logged, including early ones where no class or
  // method name was resolved and those fields stay empty. An exception that escapes dispatch skips
  // the log line.
  if (response.status >= 400) {
    frame::server_log::failed_call({.session_id = record.session_prefix(),
                                    .class_name = record.class_name,
                                    .method_name = record.method_name,
                                    .status = response.status,
                                    .failure = record.failure ? &*record.failure : nullptr,
                                    .duration = std::chrono::steady_clock::now() - started});
  }
  return response;
}

HttpResponse RestDispatcher::dispatch(const HttpRequest& request, CallRecord& record) const {
  // Verb and the method-name prefix it selects.
  std::string prefix;
  bool carries_body = false;
  int success_status = 200;
  if (request.method == "GET") {
  } else if (request.method == "POST") {
    // POST to /datasnap/rest/TTeste/Echo runs "updateEcho"; GET runs "Echo" with no prefix.
    prefix = "update";
    carries_body = true;
  } else if (request.method == "PUT") {
    prefix = "accept";
    carries_body = true;
    // PUT succeeds with 201 unless the handler sets its own status through the call context.
    success_status = 201;
  } else if (request.method == "DELETE") {
    prefix = "cancel";
  } else {
    return error_answer(501, "Command " + request.method +
                                 " in request is not supported. Accepted commands are: GET, "
                                 "POST, PUT and DELETE");
  }

  const std::string_view path = request.path();
  constexpr std::string_view rest_context = "/datasnap/rest/";
  // The router passes every "/datasnap" path here, so, for example, "/datasnap/other" is answered
  // here with 500.
  if (path.substr(0, rest_context.size()) != rest_context) return error_answer(500, kInvalidFormat);
  auto segments = split_segments(path.substr(rest_context.size()));
  if (!segments)
    return error_answer(400,
                        "Invalid request: malformed percent-encoding or text that is not UTF-8.");
  // Checking that segment 1 is non-empty also makes method_name.front() below valid.
  if (segments->size() < 2 || (*segments)[0].empty() || (*segments)[1].empty())
    return error_answer(500, kInvalidFormat);
  const std::string class_name = (*segments)[0];
  std::string method_name = (*segments)[1];
  const char quote = method_name.front();
  // A quoted method name is used verbatim without the verb prefix: "'Echo'" runs Echo for any
  // verb. A lone quote character fails the size check.
  if (quote == '"' || quote == '\'') {
    if (method_name.size() < 2 || method_name.back() != quote)
      return error_answer(500, kInvalidFormat);
    method_name = method_name.substr(1, method_name.size() - 2);
    if (method_name.empty()) return error_answer(500, kInvalidFormat);
  } else if (class_name != "DSAdmin" && class_name != "DSMetadata") {
    method_name = prefix + method_name;
  }
  // Every segment after the method is an argument text, in path order, empty ones included.
  std::vector<std::string> texts(segments->begin() + 2, segments->end());

  auto query = parse_query(request.query());
  if (!query) return error_answer(400, "Invalid request: malformed query string.");

  // The caller's session: named, or opened now after authentication.
  std::shared_ptr<Session> session;
  const std::string named = requested_session_id(request, *query);
  // A named session must exist: an unknown or expired id is answered with 403 and does not fall
  // back to the Authorization header.
  if (!named.empty()) {
    session = sessions_.find(named);
    if (!session) {
      HttpResponse r = json_answer(
          403,
          nlohmann::ordered_json{{"SessionExpired",
                                  "The specified session has expired due to inactivity or was an "
                                  "invalid Session ID"}});
      r.reason = "Session has expired";
      return r;
    }
  } else {
    auto credentials = parse_basic_authorization(request.header("Authorization"));
    if (credentials) {
      try {
        // The callback authenticates against the candidate session's data. The session stays null
        // unless open yields one.
        session = sessions_.open([&](Session& candidate) {
          return authenticate(credentials->user, credentials->password, module_dir_,
                              candidate.data());
        });
      } catch (const SessionLimitReached& e) {
        return unavailable_answer(e.what());
      } catch (const db::Error& e) {
        // Only descriptor exhaustion becomes a 503; any other db::Error propagates out of handle.
        if (!out_of_descriptors(e)) throw;
        return unavailable_answer(e.what());
      }
    }
    if (!session) {
      HttpResponse r;
      r.content_type = "text/plain";
      // 401 with a Basic challenge only when credentials parsed with a non-empty user name. A
      // missing or unparsable header, or an empty user, gets 403. Either answer has an empty
      // text/plain body.
      if (credentials && !credentials->user.empty()) {
        r.status = 401;
        r.headers.emplace("WWW-Authenticate", "Basic realm=\"REST\"");
      } else {
        r.status = 403;
      }
      return r;
    }
  }

  // At most 8 characters of the id go into the fixed buffer; copy adds no terminator, so the
  // length is kept. A 36-character id logs its first 8.
  record.session_length = session->id().copy(record.session, sizeof record.session);
  HttpResponse response =
      run_call(*session, class_name, method_name, texts, carries_body,
               carries_body ? effective_body(request) : std::string(), success_status, record);
  // Touched after the call returns, whatever the call's status.
  sessions_.touch(*session);
  // Every answer that reaches a session echoes its id and the remaining time, so the client can
  // name the session on its next call.
  response.headers.emplace("Pragma", "dssession=" + session->id() + ",dssessionexpires=" +
                                         std::to_string(sessions_.remaining(*session).count()));
  return response;
}

HttpResponse RestDispatcher::run_call(Session& session, const std::string& class_name,
                                      const std::string& method_name,
                                      const std::vector<std::string>& texts, bool carries_body,
                                      const std::string& body, int success_status,
                                      CallRecord& record) const {
  // Calls on one session are serialized for their whole run, binding, handler, encoding and
  // overrides included, so a session's module instances serve one call at a time.
  std::lock_guard call_lock(session.call_mutex());
  const frame::ServerClass* server_class = registry_.find(class_name);
  const frame::ServerMethod* method = server_class ? server_class->find(method_name) : nullptr;
  // The log takes the registry's spelling of the name; the not-found message below uses the
  // requested spelling.
  if (server_class) record.class_name = server_class->name;
  if (!method)
    return error_answer(
        500, class_name + "." + method_name + " method not found in the server method list");
  record.method_name = method->name;

  // The handler can override status, reason, content type and body through this context; the
  // overrides are applied at the end.
  frame::CallContext call(session.data(), settings_);
  HttpResponse response;
  // A failed call answers the error envelope (503 when the server ran out of
  // descriptors), wherever it failed.
  auto failed = [&record](const std::exception& e) {
    record.failure = frame::summarize(e);
    return out_of_descriptors(e) ? unavailable_answer(frame::message_of(e))
                                 : error_answer(500, frame::message_of(e));
  };
  try {
    // Binding failures land in the outer catch and become 500, or 503 when descriptors ran out.
    const frame::Arguments args = frame::bind_arguments(
        *method, texts, frame::CallBody{carries_body, body}, settings_.limits);
    // One instance per class per session, created on first use and reused by later calls.
    frame::ServiceModule* module = session.instance(server_class->name);
    if (!module) {
      // A module whose creation fails (a connect at creation) is not kept:
      // the next call tries again.
      frame::ModuleContext context{session.data(), settings_};
      // If the factory throws, keep_instance is never reached, so nothing is stored.
      module = &session.keep_instance(server_class->name, server_class->factory(context));
    }
    // Called before every handler run, including the first one after creation.
    module->begin_call();
    const frame::Result result = method->handler(*module, args, call);
    try {
      response.status = success_status;
      response.body = frame::encode_answer(result);
    } catch (const db::Error& e) {
      // A table of the answer is opened as it is encoded: a connect, a
      // statement or a module check failing there is the call's failure, not
      // the encoder's.
      response = failed(e);
    } catch (const frame::Error& e) {
      response = failed(e);
    } catch (const std::exception& e) {
      // The encoder failed: the body is the bare message.
      record.failure = frame::summarize(e);
      // Unlike the envelope, the body is a bare JSON string holding the message.
      response = json_answer(500, nlohmann::ordered_json(frame::message_of(e)));
    }
  } catch (const std::exception& e) {
    // Catches failures from binding, module creation, begin_call and the handler itself.
    response = failed(e);
  }
  // Overrides apply after success and failure alike, so a status set by the handler replaces even
  // an error status; zero means none was set.
  if (call.status() != 0) response.status = call.status();
  if (!call.reason().empty()) response.reason = call.reason();
  if (!call.content_type().empty()) response.content_type = call.content_type();
  // A raw body replaces the encoded JSON or error envelope entirely.
  if (call.has_raw_body()) response.body = call.raw_body();
  return response;
}

}  // namespace web
