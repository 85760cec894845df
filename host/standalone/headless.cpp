// Headless mode: listen from config.ini, wait for a stop signal, stop cleanly.
#include "host/standalone/headless.h"

#include <signal.h>

#include <exception>
#include <iostream>

#include "frame/ini_file.h"
#include "host/standalone/control_panel.h"
#include "host/standalone/server_host.h"
#include "web/http_listener.h"

namespace host {

namespace {

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void block_stop_signals() {
  sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int run_headless(web::ServerContainer& container, const std::string& settings_path) {
  frame::IniFile settings(settings_path);
  std::string port_text = settings.get(kServerSection, kPortKey, kDefaultPort);
  int port = 0;
  try {
    port = parse_port(port_text);
  } catch (const std::exception& e) {
    std::cerr << "tarvos: " << settings_path << ", section [Server], key Port: " << e.what()
              << "\n";
    return 1;
  }

  ServerHost server(container, web::listener_settings_from(settings));
  try {
    server.listen(port);
  } catch (const std::exception& e) {
    std::cerr << "tarvos: cannot listen on port " << port << ": " << e.what() << "\n";
    return 1;
  }
  std::cout << "tarvos: listening on port " << server.listening_port() << std::endl;

  sigset_t set = stop_signals();
  int signal_number = 0;
  while (sigwait(&set, &signal_number) != 0) {
  }
  std::cout << "tarvos: " << (signal_number == SIGINT ? "SIGINT" : "SIGTERM")
            << " received, stopping" << std::endl;
  // New connections are refused at once; calls in flight finish and write
  // their answers within ShutdownGraceSeconds (later ones roll back); then no
  // session outlives the server.
  server.stop_listening();
  server.end_all_sessions();
  return 0;
}

}  // namespace host
