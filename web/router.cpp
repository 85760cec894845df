// The web module's routing, pages and static files.
#include "web/router.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "db/value.h"
#include "frame/regional.h"
#include "frame/service.h"
#include "web/js_proxy.h"
#include "web/page_producer.h"
#include "web/proxy_description.h"
#include "web/proxy_file.h"
#include "web/rest_dispatcher.h"
#include "web/static_files.h"

namespace web {

namespace {

// Content type for rendered pages, redirects, and any other HTML answer.
constexpr const char* kHtml = "text/html; charset=utf-8";

// Plain-text answers carry only errors, such as a missing template or a failed proxy refresh.
HttpResponse text_answer(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.content_type = "text/plain; charset=utf-8";
  r.body = std::move(body);
  return r;
}

// Gives nullopt when the file cannot be opened or reading fails; an empty file gives an empty
// string.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace

bool is_local_request(const HttpRequest& request) {
  const std::string& a = request.remote_addr;
  // Exact text comparison: any other spelling of a loopback address is not local.
  if (a != "127.0.0.1" && a != "0:0:0:0:0:0:0:1" && a != "::1") return false;
  return request.headers.find("Forwarded") == request.headers.end() &&
         request.headers.find("X-Forwarded-For") == request.headers.end();
}

struct WebRouter::Impl {
  const RestDispatcher& dispatcher;
  const frame::RegionalSettings& regional;
  WebFrontSettings settings;
  // Mutable because refresh runs inside const handlers; ProxyFile has its own mutex for concurrent
  // requests.
  mutable ProxyFile proxy;  // written on demand while serving

  Impl(const frame::ServiceRegistry& registry, const RestDispatcher& d,
       const frame::RegionalSettings& r, WebFrontSettings s)
      : dispatcher(d),
        regional(r),
        settings(std::move(s)),
        proxy(settings.web_root, settings.program_file,
              [reg = &registry] { return generate_js_proxy(describe_methods(*reg)); }) {}

  // Unknown names and the invoker tag for remote requests give an empty TagValue. Only the invoker
  // link is marked true; the test expects that link unescaped, while the Host value is escaped.
  TagValue tag(std::string_view name, const HttpRequest& request, bool local) const {
    const std::string& script = request.script_name;
    if (name == "urlpath") return {script};
    if (name == "port") return {std::to_string(request.server_port)};
    if (name == "host") return {request.header("Host")};
    if (name == "classname") return {"TMarvane"};
    // Every REST call is authenticated: the dispatcher always has the handler.
    if (name == "loginrequired") return {"true"};
    if (name == "serverfunctionsjs") return {script + "/js/serverfunctions.js"};
    // Formatted with the regional settings each time a page is rendered.
    if (name == "servertime") return {frame::format_datetime(db::DateTime::now(), regional)};
    if (name == "serverfunctioninvoker") {
      // The link is offered only where the route itself would serve the invoker page.
      if (!local) return {};
      return {"<div><a href=\"" + html_escape(script + "/ServerFunctionInvoker") +
                  "\" target=\"_blank\">Server Functions</a></div>",
              true};
    }
    return {};
  }

  HttpResponse page(const char* template_path, const HttpRequest& request, bool local) const {
    // Read on every request without caching, so an edited or removed template takes effect at
    // once.
    const auto text = read_file(settings.web_root + "/" + template_path);
    if (!text)
      return text_answer(500, std::string("The page template ") + template_path +
                                  " is missing from the server's web folder.");
    HttpResponse r;
    r.content_type = kHtml;
    r.body = produce_page(*text, [&](std::string_view name) { return tag(name, request, local); });
    return r;
  }

  HttpResponse default_action(const HttpRequest& request, bool local) const {
    const std::string_view path = request.path();
    // Any other path redirects: with script "/scripts/X" and path "/nope", Location is
    // "/scripts/X/".
    if (path.empty() || path == "/") return page(kHomePageTemplate, request, local);
    HttpResponse r;
    r.status = 302;
    r.content_type = kHtml;
    const std::string location = request.script_name + "/";
    r.headers.emplace("Location", location);
    r.body = "<a href=\"" + html_escape(location) + "\">Moved</a>";
    return r;
  }

  std::optional<HttpResponse> static_file(const HttpRequest& request) const {
    const auto relative = static_relative_path(request.path());
    if (!relative) return std::nullopt;
    // Only this exact relative path refreshes the proxy; other spellings never write anything.
    if (*relative == ProxyFile::kRelativePath) {
      try {
        proxy.refresh();
      } catch (const std::exception& e) {
        return text_answer(500, e.what());
      }
    }
    const auto file = resolve_static_file(settings.web_root, request.path());
    // A path the resolver refuses, or a file that cannot be read below, falls through to the
    // default action.
    if (!file) return std::nullopt;
    auto content = read_file(file->path);
    if (!content) return std::nullopt;
    HttpResponse r;
    r.content_type = std::string(file->content_type);
    r.body = std::move(*content);
    return r;
  }
};

WebRouter::WebRouter(const frame::ServiceRegistry& registry, const RestDispatcher& dispatcher,
                     const frame::RegionalSettings& regional, WebFrontSettings settings)
    : impl_(std::make_unique<Impl>(registry, dispatcher, regional, std::move(settings))) {}

WebRouter::~WebRouter() = default;

HttpResponse WebRouter::handle(const HttpRequest& request) const {
  const std::string_view path = request.path();
  // Terminal calls take the shortest road: the local test matters to pages only.
  if (path.substr(0, 9) == "/datasnap") return impl_->dispatcher.handle(request);
  const bool local = is_local_request(request);
  if (path == "/ReverseString") return impl_->page(kHomePageTemplate, request, local);
  // A remote request for the invoker falls through to static files and then to the default
  // action's redirect.
  if (path == "/ServerFunctionInvoker" && local)
    return impl_->page(kInvokerPageTemplate, request, local);
  if (path == "/") return impl_->default_action(request, local);
  if (auto file = impl_->static_file(request)) return std::move(*file);
  return impl_->default_action(request, local);
}

}  // namespace web
