// The HTTP/1.1 listener of the standalone host: keep-alive connections served
// asynchronously, requests handed to a pool of worker threads (a call may wait
// on the database), answers with the reason phrase the server chose.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "web/http_types.h"

namespace web {

struct ListenerSettings {
  int worker_threads = 32;       // calls running at once
  int io_threads = 1;            // socket reading and writing
  int keep_alive_seconds = 120;  // idle keep-alive connection is closed after this
  std::size_t max_header_bytes = 64 * 1024;
  std::size_t max_body_bytes = 64 * 1024 * 1024;
  // At this many connections a new one first closes an idle keep-alive or an
  // incomplete connection (oldest first); it is refused only when every
  // connection has a call running or an answer being written.
  int max_connections = 1024;
  int header_timeout_seconds = 10;  // a whole request head, from its first byte
  int body_progress_seconds = 30;   // longest wait for more of a request body
  // On stop: calls in flight get this long to finish and write their answers.
  int shutdown_grace_seconds = 30;
  // Called when the grace period ends with calls still running, before their
  // connections are closed: the host makes those calls roll back.
  std::function<void()> on_grace_expired;
};

class HttpListener {
 public:
  HttpListener(RequestHandler handler, ListenerSettings settings = {});
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Binds and starts serving; port 0 picks a free port. Throws
  // std::runtime_error with the socket library's message when the port cannot
  // be bound. Does nothing when already active.
  void start(const std::string& address, int port);
  // Stops accepting (new connections are refused), closes idle and
  // incomplete connections, lets running calls finish and write their answers
  // (then closes their connections), and returns when none is left. Past the
  // grace period it calls on_grace_expired, closes every connection and waits
  // for the running calls to end.
  void stop();
  bool active() const;
  int port() const;  // the bound port while active

  struct Impl;  // shared with the connections in the implementation file

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace web

namespace frame {
class IniFile;
}

namespace web {
// Listener settings from section "Server" of config.ini: "WorkerThreads",
// "IoThreads", "KeepAliveSeconds", "MaxConnections", "MaxHeaderBytes",
// "MaxRequestMiB", "HeaderTimeoutSeconds", "BodyProgressSeconds",
// "ShutdownGraceSeconds"; absent or invalid keys keep the defaults.
ListenerSettings listener_settings_from(const frame::IniFile& ini);
}  // namespace web
