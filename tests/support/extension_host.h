// A web server for the extension module, as tests and benchmarks need one:
// the built TarvosServer copied with a config.ini and a web root into a folder
// of its own, loaded with dlopen and driven through HttpExtensionProc with
// control blocks and callbacks of this harness.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/module/isapi.h"
#include "tests/support/test_server.h"

namespace test_support {

inline constexpr const char* kModuleScript = "/tarvos/TarvosServer.so";

// One request as the web server holds it, and what the module answered.
struct Exchange {
  std::string method = "GET";
  std::string path_info;
  std::string query;
  std::map<std::string, std::string> variables;  // besides ALL_RAW
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::size_t available = 0;   // bytes of the body handed over in the block
  std::size_t announced = 0;   // cbTotalBytes when not the body's size (0: the body's size)
  std::size_t read_chunk = 0;  // ReadClient gives at most this much per call (0: any)
  std::size_t read_at = 0;
  std::size_t read_calls = 0;

  std::string status_line, header_block, written;
  bool keep_alive = false;
  isapi::DWORD returned = 0;

  int status() const;
  std::string reason() const;
  std::string header(const std::string& name) const;
  // The dssession id of the answer's Pragma header.
  std::string session() const;
};

class LoadedModule {
 public:
  // Copies module_file, config.ini and the web root into a new folder and
  // loads the copy (not yet started).
  LoadedModule(const std::string& module_file, const std::string& config_ini);
  ~LoadedModule();

  bool start();  // GetExtensionVersion
  void terminate();
  void unload();  // dlclose
  isapi::DWORD version() const { return version_; }
  const std::string& folder() const { return dir_.path(); }

  // Runs one exchange through HttpExtensionProc.
  Exchange& run(Exchange& e, const std::string& remote = "127.0.0.1") const;

 private:
  TempDir dir_, outside_;
  std::string module_path_;
  void* handle_ = nullptr;
  bool started_ = false;
  isapi::DWORD version_ = 0;
  isapi::BOOL (*get_version_)(isapi::HSE_VERSION_INFO*) = nullptr;
  isapi::DWORD (*proc_)(isapi::EXTENSION_CONTROL_BLOCK*) = nullptr;
  isapi::BOOL (*terminate_)(isapi::DWORD) = nullptr;
};

// "Basic <base64 of user:password>"
std::string basic_authorization(const std::string& user, const std::string& password);

}  // namespace test_support
