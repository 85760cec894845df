// Entry points of TarvosServer, the server as a web-server extension module.
// Loading creates the server container with config.ini beside the module
// file; each request runs through the same web module as the standalone
// program; unloading ends every session and frees the container.
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <variant>

#include "frame/ini_file.h"
#include "host/module/extension_request.h"
#include "host/module/isapi.h"
#include "services/registry.h"
#include "web/http_listener.h"
#include "web/server_container.h"

namespace {

struct Extension {
  std::unique_ptr<web::ServerContainer> container;
  std::size_t max_body_bytes = 0;
};

// Set once by GetExtensionVersion before the web server sends any request,
// cleared by TerminateExtension after the last one.
std::atomic<Extension*> g_extension{nullptr};

// The module file itself: under a web server, /proc/self/exe and the current
// directory are the web server's.
std::string module_file() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&GetExtensionVersion), &info) == 0 || !info.dli_fname)
    return {};
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : absolute.string();
}

isapi::DWORD answer(isapi::EXTENSION_CONTROL_BLOCK& ecb, const web::HttpResponse& response) {
  return host::write_response(ecb, response) ? isapi::kStatusSuccess : isapi::kStatusError;
}

web::HttpResponse internal_error() {
  web::HttpResponse r;
  r.status = 500;
  r.body = R"({"error":"Internal server error."})";
  return r;
}

}  // namespace

extern "C" {

isapi::BOOL GetExtensionVersion(isapi::HSE_VERSION_INFO* pVer) {
  try {
    if (!pVer || g_extension.load()) return isapi::kFalse;
    const std::string file = module_file();
    if (file.empty()) return isapi::kFalse;
    const std::string dir = frame::directory_of(file);
    auto extension = std::make_unique<Extension>();
    // Pages, static files and the proxy live beside the module too.
    extension->container = std::make_unique<web::ServerContainer>(
        services::registry(),
        web::ContainerSettings{.module_dir = dir, .web_root = dir, .program_file = file});
    extension->max_body_bytes =
        web::listener_settings_from(frame::IniFile(dir + "/config.ini")).max_body_bytes;
    pVer->dwExtensionVersion = isapi::kVersion;
    constexpr char kDescription[] = "Tarvos Server";
    std::memcpy(pVer->lpszExtensionDesc, kDescription, sizeof kDescription);
    g_extension.store(extension.release());
    return isapi::kTrue;
  } catch (...) {
    return isapi::kFalse;
  }
}

isapi::DWORD HttpExtensionProc(isapi::EXTENSION_CONTROL_BLOCK* pECB) {
  if (!pECB) return isapi::kStatusError;
  // No exception may cross into the web server.
  try {
    Extension* extension = g_extension.load();
    if (!extension) return answer(*pECB, internal_error());
    auto read = host::read_request(*pECB, extension->max_body_bytes);
    if (auto* refused = std::get_if<web::HttpResponse>(&read)) return answer(*pECB, *refused);
    web::HttpResponse response;
    try {
      response = extension->container->handle(std::get<web::HttpRequest>(read));
    } catch (...) {
      response = internal_error();
    }
    return answer(*pECB, response);
  } catch (...) {
    try {
      return answer(*pECB, internal_error());
    } catch (...) {
      return isapi::kStatusError;
    }
  }
}

isapi::BOOL TerminateExtension(isapi::DWORD /*dwFlags*/) {
  // The web server calls this after the last request has returned: every
  // session (module instances, database connections) ends with the container.
  try {
    std::unique_ptr<Extension> extension(g_extension.exchange(nullptr));
    if (extension) extension->container->end_all_sessions();
    return isapi::kTrue;
  } catch (...) {
    return isapi::kTrue;
  }
}

}  // extern "C"
