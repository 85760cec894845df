// A real server for end-to-end tests.
#include "tests/support/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvos-test-XXXXXX").string();
  // Throws when no temporary folder can be created.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing, and anything left behind is ignored.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write_file(const std::string& name, const std::string& content) const {
  // name is relative to the folder. Binary mode writes content byte for byte.
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << content;
}

TestServer::TestServer(const frame::ServiceRegistry& registry, const std::string& config_ini,
                       web::ListenerSettings settings) {
  // With empty text no config.ini is written.
  if (!config_ini.empty()) dir_.write_file("config.ini", config_ini);
  container_ = std::make_unique<web::ServerContainer>(
      registry, web::ContainerSettings{.module_dir = dir_.path()});
  // The handler captures this and reaches container_, which is why the container is built before
  // the listener starts.
  listener_ = std::make_unique<web::HttpListener>(
      [this](const web::HttpRequest& r) { return container_->handle(r); }, settings);
  // Port 0 lets the system choose a free port, which port() reads back.
  listener_->start("127.0.0.1", 0);
}

TestServer::~TestServer() {
  // The listener stops first, so no request reaches the container while its sessions end.
  listener_->stop();
  container_->end_all_sessions();
}

std::unique_ptr<httplib::Client> TestServer::client(const std::string& user,
                                                    const std::string& password) const {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", port());
  c->set_keep_alive(true);
  c->set_read_timeout(30, 0);
  // Basic credentials are set only when the user or the password is non-empty.
  if (!user.empty() || !password.empty()) c->set_basic_auth(user.c_str(), password.c_str());
  return c;
}

std::string session_of(const httplib::Result& result) {
  if (!result) return {};
  const std::string pragma = result->get_header_value("Pragma");
  const std::string key = "dssession=";
  auto at = pragma.find(key);
  if (at == std::string::npos) return {};
  // The id ends at the first comma after the key, or at the end of the header. For example,
  // "dssession=123,dssessionexpires=..." gives "123".
  auto end = pragma.find(',', at);
  return pragma.substr(at + key.size(),
                       end == std::string::npos ? std::string::npos : end - at - key.size());
}

std::string raw_exchange(int port, const std::string& bytes, int timeout_ms) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("connect failed");
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. The loop resends partial
    // writes and stops on the first error.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[8192];
  // Polls in 100 ms slices until the deadline. A recv of 0 (the server closed) or an error ends
  // the read early, and whatever arrived is returned.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

}  // namespace test_support
