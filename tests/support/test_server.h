// A real server for end-to-end tests: a server container over a registry, in
// a temporary module directory with its own config.ini, behind a listener on
// an ephemeral loopback port.
#pragma once

#include <httplib.h>

#include <map>
#include <memory>
#include <string>

#include "frame/service.h"
#include "web/http_listener.h"
#include "web/server_container.h"

namespace test_support {

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  void write_file(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

class TestServer {
 public:
  // config_ini: the text of config.ini beside the "module".
  explicit TestServer(const frame::ServiceRegistry& registry, const std::string& config_ini = "",
                      web::ListenerSettings settings = {});
  ~TestServer();

  int port() const { return listener_->port(); }
  web::ServerContainer& container() { return *container_; }
  const std::string& module_dir() const { return dir_.path(); }
  // A client on the listener with Basic credentials set (keep-alive on).
  std::unique_ptr<httplib::Client> client(const std::string& user = "DEMO",
                                          const std::string& password = "demo") const;

 private:
  TempDir dir_;
  std::unique_ptr<web::ServerContainer> container_;
  std::unique_ptr<web::HttpListener> listener_;
};

// The session id of an answer's "Pragma: dssession=...,dssessionexpires=..." header.
std::string session_of(const httplib::Result& result);

// Sends raw bytes to 127.0.0.1:port and reads the whole answer until the
// server closes or the timeout passes.
std::string raw_exchange(int port, const std::string& bytes, int timeout_ms = 3000);

}  // namespace test_support
