// The harness web server of the extension module.
#include "tests/support/extension_host.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "frame/base64.h"
#include "tests/support/web_root.h"

namespace test_support {

namespace fs = std::filesystem;

// std::atoi reads the leading digits, so "200 OK" gives 200, and an empty status line gives 0.
int Exchange::status() const {
  return std::atoi(status_line.c_str());
}

// Takes the text after the first space, so "200 OK" gives "OK". With no space, npos + 1 wraps to 0
// and the whole line is returned.
std::string Exchange::reason() const {
  return status_line.substr(status_line.find(' ') + 1);
}

std::string Exchange::header(const std::string& name) const {
  const std::string block = "\r\n" + header_block;
  const auto at = block.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 4;
  return block.substr(start, block.find("\r\n", start) - start);
}

// Returns the text between "dssession=" (10 characters) and the next comma, or up to the end when
// there is none: "dssession=ab12, x" gives "ab12".
std::string Exchange::session() const {
  const std::string pragma = header("Pragma");
  const auto start = pragma.find("dssession=");
  if (start == std::string::npos) return {};
  return pragma.substr(start + 10, pragma.find(',', start) - start - 10);
}

namespace {

// GetServerVariable callback; conn is the Exchange that run sets as ConnID. ALL_RAW is built from
// the headers as "Name: value\r\n" lines. An unknown name sets the size to 0 and fails.
isapi::BOOL get_variable(isapi::HCONN conn, isapi::LPSTR name, isapi::LPVOID buffer,
                         isapi::LPDWORD size) {
  auto& e = *static_cast<Exchange*>(conn);
  std::string value;
  if (std::string(name) == "ALL_RAW") {
    for (const auto& [n, v] : e.headers) value += n + ": " + v + "\r\n";
  } else {
    auto it = e.variables.find(name);
    if (it == e.variables.end()) {
      *size = 0;
      return isapi::kFalse;
    }
    value = it->second;
  }
  // A buffer that is too small gets the needed size, including the terminator, back in *size, so
  // the caller can retry; "8443" needs 5 bytes.
  if (*size < value.size() + 1) {
    *size = static_cast<isapi::DWORD>(value.size() + 1);
    return isapi::kFalse;
  }
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  *size = static_cast<isapi::DWORD>(value.size() + 1);
  return isapi::kTrue;
}

// Hands out the body from read_at on, bounded by the caller's buffer and by read_chunk when it is
// nonzero. At the end it returns size 0 with success, and read_calls counts every call.
isapi::BOOL read_client(isapi::HCONN conn, isapi::LPVOID buffer, isapi::LPDWORD size) {
  auto& e = *static_cast<Exchange*>(conn);
  ++e.read_calls;
  std::size_t n = std::min<std::size_t>(*size, e.body.size() - e.read_at);
  if (e.read_chunk) n = std::min(n, e.read_chunk);
  std::memcpy(buffer, e.body.data() + e.read_at, n);
  e.read_at += n;
  *size = static_cast<isapi::DWORD>(n);
  return isapi::kTrue;
}

// Collects everything the module writes; the flags argument is ignored.
isapi::BOOL write_client(isapi::HCONN conn, isapi::LPVOID buffer, isapi::LPDWORD size,
                         isapi::DWORD) {
  static_cast<Exchange*>(conn)->written.append(static_cast<const char*>(buffer), *size);
  return isapi::kTrue;
}

// Only the send-response-header-ex request is served, recording the status line, the header block
// and the keep-alive choice; any other request fails.
isapi::BOOL support(isapi::HCONN conn, isapi::DWORD request, isapi::LPVOID buffer, isapi::LPDWORD,
                    isapi::LPDWORD) {
  auto& e = *static_cast<Exchange*>(conn);
  if (request != isapi::kReqSendResponseHeaderEx) return isapi::kFalse;
  const auto& info = *static_cast<isapi::HSE_SEND_HEADER_EX_INFO*>(buffer);
  e.status_line.assign(info.pszStatus, info.cchStatus);
  e.header_block.assign(info.pszHeader, info.cchHeader);
  e.keep_alive = info.fKeepConn != 0;
  return isapi::kTrue;
}

}  // namespace

// The module is copied into the test's folder next to config.ini and the web root. RTLD_NOW
// resolves its symbols at load, and a missing entry point throws.
LoadedModule::LoadedModule(const std::string& module_file, const std::string& config_ini) {
  module_path_ = dir_.path() + "/TarvosServer.so";
  fs::copy_file(module_file, module_path_);
  dir_.write_file("config.ini", config_ini);
  prepare_web_root(dir_.path(), outside_.path());
  handle_ = ::dlopen(module_path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(::dlerror());
  get_version_ = reinterpret_cast<decltype(get_version_)>(::dlsym(handle_, "GetExtensionVersion"));
  proc_ = reinterpret_cast<decltype(proc_)>(::dlsym(handle_, "HttpExtensionProc"));
  terminate_ = reinterpret_cast<decltype(terminate_)>(::dlsym(handle_, "TerminateExtension"));
  if (!get_version_ || !proc_ || !terminate_)
    throw std::runtime_error("an entry point of the module is missing");
}

// TerminateExtension is called only after a successful start.
LoadedModule::~LoadedModule() {
  if (started_) terminate();
  unload();
}

// The version is recorded even when GetExtensionVersion fails.
bool LoadedModule::start() {
  isapi::HSE_VERSION_INFO info{};
  started_ = get_version_(&info) == isapi::kTrue;
  version_ = info.dwExtensionVersion;
  return started_;
}

void LoadedModule::terminate() {
  terminate_(isapi::kTermMustUnload);
  started_ = false;
}

void LoadedModule::unload() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

Exchange& LoadedModule::run(Exchange& e, const std::string& remote) const {
  // Server variables are filled only when SCRIPT_NAME is absent, so a test that presets its own
  // keeps them all.
  if (e.variables.find("SCRIPT_NAME") == e.variables.end()) {
    e.variables.emplace("SCRIPT_NAME", kModuleScript);
    e.variables.emplace("REMOTE_ADDR", remote);
    e.variables.emplace("SERVER_PORT", "8443");
    e.variables.emplace("UNENCODED_URL",
                        kModuleScript + e.path_info + (e.query.empty() ? "" : "?" + e.query));
  }
  // The control block wants non-const char pointers, so it gets copies and e's own fields stay
  // untouched.
  std::string method = e.method, query = e.query, path_info = e.path_info;
  isapi::EXTENSION_CONTROL_BLOCK ecb{};
  ecb.cbSize = sizeof ecb;
  ecb.dwVersion = isapi::kVersion;
  ecb.ConnID = &e;
  ecb.lpszMethod = method.data();
  ecb.lpszQueryString = query.data();
  ecb.lpszPathInfo = path_info.data();
  // A nonzero announced length lets a test claim a size other than the real body. cbAvailable
  // bytes count as already delivered in lpbData, so reads resume from there.
  ecb.cbTotalBytes = static_cast<isapi::DWORD>(e.announced ? e.announced : e.body.size());
  ecb.cbAvailable = static_cast<isapi::DWORD>(e.available);
  ecb.lpbData = reinterpret_cast<unsigned char*>(e.body.data());
  e.read_at = e.available;
  ecb.GetServerVariable = get_variable;
  ecb.ReadClient = read_client;
  ecb.WriteClient = write_client;
  ecb.ServerSupportFunction = support;
  e.returned = proc_(&ecb);
  return e;
}

// Builds the value of an Authorization header with Basic credentials.
std::string basic_authorization(const std::string& user, const std::string& password) {
  return "Basic " + frame::base64_encode(user + ":" + password);
}

}  // namespace test_support
