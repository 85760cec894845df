// The standalone host's HTTP side: one listener in front of the server
// container, switched on and off by the control window or headless mode.
#pragma once

#include <memory>
#include <string>

#include "host/standalone/control_panel.h"
#include "web/http_listener.h"

namespace web {
class ServerContainer;
}

namespace host {

// Terminals reach the server over the plant network: listen on every IPv4
// interface, as the window's port field alone decides.
inline constexpr const char* kListenAddress = "0.0.0.0";

class ServerHost : public HostControls {
 public:
  ServerHost(web::ServerContainer& container, web::ListenerSettings settings);
  ~ServerHost() override;

  bool listening() const override;
  void listen(int port) override;
  int listening_port() const override;
  void stop_listening() override;
  void end_all_sessions() override;
  void open_url(const std::string& url) override;

 private:
  web::ServerContainer& container_;
  std::unique_ptr<web::HttpListener> listener_;
};

}  // namespace host
