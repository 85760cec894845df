// The real listener in front of the real container, driven by the panel:
// start and stop, sessions ended by Stop, a port another program holds.
#include "host/standalone/server_host.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "host/standalone/control_panel.h"
#include "services/registry.h"
#include "web/server_container.h"
#include "web/session_manager.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// mkdtemp fills in the XXXXXX in place and creates the folder, so each call gets a new folder of
// its own.
fs::path make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "tarvos-host-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

class ServerHostTest : public ::testing::Test {
 protected:
  ~ServerHostTest() override { fs::remove_all(dir_); }

  // Members are built in declaration order: the folder, the settings path in it, a container whose
  // module folder is that folder, then the host over that container.
  fs::path dir_ = make_temp_dir();
  std::string settings_ = (dir_ / "config.ini").string();
  web::ServerContainer container_{services::registry(), {.module_dir = dir_.string()}};
  ServerHost server_{container_, web::ListenerSettings{}};
};

TEST_F(ServerHostTest, StartServesAndStopEndsSessions) {
  ControlPanel panel(server_, settings_);
  // Port 0 lets the system pick a free port; listening_port then reports the one actually bound.
  panel.set_port_text("0");
  panel.start();
  ASSERT_TRUE(server_.listening());
  int port = server_.listening_port();
  ASSERT_GT(port, 0);
  EXPECT_TRUE(httplib::Client("127.0.0.1", port).Get("/"));

  // The session is created directly on the container, not over HTTP, so the check shows that Stop
  // ends every session the container holds.
  container_.sessions().create();
  ASSERT_EQ(container_.sessions().count(), 1u);
  panel.stop();
  EXPECT_FALSE(server_.listening());
  EXPECT_EQ(container_.sessions().count(), 0u);
  EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/"));

  // Start again after Stop.
  panel.start();
  EXPECT_TRUE(server_.listening());
  panel.stop();
}

TEST_F(ServerHostTest, PortTakenByAnotherProgramIsReported) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // INADDR_ANY is the same wildcard address the host binds, so the host's start on this port must
  // fail.
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);

  ControlPanel panel(server_, settings_);
  panel.set_port_text(std::to_string(ntohs(address.sin_port)));
  try {
    panel.start();
    ADD_FAILURE() << "Start bound a port another program holds";
  } catch (const std::runtime_error& e) {
    EXPECT_STRNE(e.what(), "");
  }
  EXPECT_FALSE(server_.listening());
  // After a failed start the panel still offers Start.
  EXPECT_TRUE(panel.enabled().start);
  ::close(fd);
}

}  // namespace
}  // namespace host
