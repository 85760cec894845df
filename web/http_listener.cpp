// The HTTP/1.1 listener over Boost.Beast. Sockets are read and written
// asynchronously on a few I/O threads, so hundreds of idle keep-alive
// terminals cost no thread each; every request runs on the worker pool,
// because a call may wait on the database.
#include "web/http_listener.h"

#include <utility>  // Boost 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "frame/ini_file.h"
#include "web/url.h"

namespace web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

ListenerSettings listener_settings_from(const frame::IniFile& ini) {
  ListenerSettings s;
  const auto positive = [&](const char* key, int fallback) {
    const int v = ini.get_int("Server", key, fallback);
    return v > 0 ? v : fallback;
  };
  s.worker_threads = positive("WorkerThreads", s.worker_threads);
  s.io_threads = positive("IoThreads", s.io_threads);
  s.keep_alive_seconds = positive("KeepAliveSeconds", s.keep_alive_seconds);
  s.max_connections = positive("MaxConnections", s.max_connections);
  s.max_header_bytes =
      static_cast<std::size_t>(positive("MaxHeaderBytes", static_cast<int>(s.max_header_bytes)));
  s.max_body_bytes =
      static_cast<std::size_t>(positive("MaxRequestMiB", static_cast<int>(s.max_body_bytes >> 20)))
      << 20;
  return s;
}

class Connection;

struct HttpListener::Impl {
  RequestHandler handler;
  ListenerSettings settings;

  mutable std::mutex mutex;  // guards the members below across start/stop
  std::unique_ptr<asio::io_context> io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::unique_ptr<asio::thread_pool> workers;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::vector<std::thread> io_threads;
  bool active = false;
  int port = 0;

  std::mutex connections_mutex;
  std::map<Connection*, std::weak_ptr<Connection>> connections;
  std::atomic<int> connection_count{0};

  void accept();
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, HttpListener::Impl& owner)
      : stream_(std::move(socket)), owner_(owner) {
    beast::error_code ec;
    auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) {
      auto address = endpoint.address();
      if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
      remote_ = address.to_string();
    }
    local_port_ = stream_.socket().local_endpoint(ec).port();
  }

  void start() {
    {
      std::lock_guard lock(owner_.connections_mutex);
      owner_.connections[this] = weak_from_this();
    }
    read_header();
  }

  ~Connection() {
    std::lock_guard lock(owner_.connections_mutex);
    owner_.connections.erase(this);
    --owner_.connection_count;
  }

  void close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

 private:
  void read_header() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(owner_.settings.max_header_bytes));
    parser_->body_limit(owner_.settings.max_body_bytes);
    stream_.expires_after(std::chrono::seconds(owner_.settings.keep_alive_seconds));
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    if (ec) return fail(ec);
    auto& req = parser_->get();
    if (beast::iequals(req[http::field::expect], "100-continue")) {
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                     req.version());
      http::async_write(stream_, *cont,
                        [self = shared_from_this(), cont](beast::error_code ec2, std::size_t) {
                          if (ec2) return self->close();
                          self->read_body();
                        });
      return;
    }
    read_body();
  }

  void read_body() {
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_request(ec); });
  }

  void fail(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof)
      return close();
    HttpResponse r;
    if (ec == http::error::body_limit) {
      r.status = 413;
      r.body = R"({"error":"Request body exceeds the server's limit."})";
    } else if (ec == http::error::header_limit) {
      r.status = 431;
      r.body = R"({"error":"Request headers exceed the server's limit."})";
    } else {
      r.status = 400;
      r.body = R"({"error":"Malformed HTTP request."})";
    }
    write(std::move(r), /*keep_alive=*/false, 11);
  }

  void on_request(beast::error_code ec) {
    if (ec) return fail(ec);
    auto req = parser_->release();
    HttpRequest request;
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    for (const auto& field : req)
      request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
    request.body = std::move(req.body());
    request.remote_addr = remote_;
    request.server_port = local_port_;
    const bool keep_alive = req.keep_alive();
    const unsigned version = req.version();
    stream_.expires_never();
    asio::post(*owner_.workers, [self = shared_from_this(), request = std::move(request),
                                 keep_alive, version]() mutable {
      HttpResponse response;
      try {
        response = self->owner_.handler(request);
      } catch (const std::exception& e) {
        response = HttpResponse{};
        response.status = 500;
        response.body = std::string(R"({"error":"Internal server error."})");
      }
      asio::post(self->stream_.get_executor(),
                 [self, response = std::move(response), keep_alive, version]() mutable {
                   self->write(std::move(response), keep_alive, version);
                 });
    });
  }

  void write(HttpResponse r, bool keep_alive, unsigned version) {
    auto res = std::make_shared<http::response<http::string_body>>();
    res->version(version);
    res->result(static_cast<unsigned>(r.status));
    res->reason(reason_phrase(r.reason.empty() ? standard_reason(r.status) : r.reason));
    for (const auto& [name, value] : r.headers) res->insert(name, reason_phrase(value));
    if (!r.content_type.empty()) res->set(http::field::content_type, r.content_type);
    res->keep_alive(keep_alive);
    res->body() = std::move(r.body);
    res->prepare_payload();
    stream_.expires_after(std::chrono::seconds(owner_.settings.keep_alive_seconds));
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
                        if (ec || !res->keep_alive()) return self->close();
                        self->read_header();
                      });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpListener::Impl& owner_;
  std::string remote_;
  int local_port_ = 0;
};

void HttpListener::Impl::accept() {
  acceptor->async_accept(asio::make_strand(*io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (!ec) {
      if (++connection_count > settings.max_connections) {
        --connection_count;
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Connection>(std::move(socket), *this)->start();
      }
    }
    accept();
  });
}

HttpListener::HttpListener(RequestHandler handler, ListenerSettings settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->settings = settings;
}

HttpListener::~HttpListener() {
  stop();
}

void HttpListener::start(const std::string& address, int port) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->active) return;
  if (port < 0 || port > 65535)
    throw std::runtime_error("Port " + std::to_string(port) + " is out of range");
  auto io = std::make_unique<asio::io_context>();
  auto acceptor = std::make_unique<tcp::acceptor>(*io);
  try {
    const tcp::endpoint endpoint(asio::ip::make_address(address),
                                 static_cast<unsigned short>(port));
    acceptor->open(endpoint.protocol());
    acceptor->set_option(asio::socket_base::reuse_address(true));
    acceptor->bind(endpoint);
    acceptor->listen(asio::socket_base::max_listen_connections);
  } catch (const boost::system::system_error& e) {
    throw std::runtime_error("Could not bind socket to " + address + ":" + std::to_string(port) +
                             ": " + e.code().message());
  }
  impl_->port = acceptor->local_endpoint().port();
  impl_->io = std::move(io);
  impl_->acceptor = std::move(acceptor);
  impl_->work.emplace(impl_->io->get_executor());
  impl_->workers = std::make_unique<asio::thread_pool>(impl_->settings.worker_threads);
  impl_->accept();
  for (int i = 0; i < impl_->settings.io_threads; ++i)
    impl_->io_threads.emplace_back([io = impl_->io.get()] { io->run(); });
  impl_->active = true;
}

void HttpListener::stop() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->active) return;
  asio::post(*impl_->io, [this] {
    beast::error_code ec;
    impl_->acceptor->close(ec);
    std::vector<std::shared_ptr<Connection>> open;
    {
      std::lock_guard guard(impl_->connections_mutex);
      for (auto& [ptr, weak] : impl_->connections)
        if (auto c = weak.lock()) open.push_back(std::move(c));
    }
    for (auto& c : open) c->close();
  });
  impl_->workers->join();  // running calls finish; their answers find closed sockets
  impl_->work.reset();
  impl_->io->stop();
  for (auto& t : impl_->io_threads) t.join();
  impl_->io_threads.clear();
  impl_->acceptor.reset();
  impl_->workers.reset();
  impl_->io.reset();  // frees the connections still referenced by pending handlers
  impl_->active = false;
  impl_->port = 0;
}

bool HttpListener::active() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->active;
}

int HttpListener::port() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->port;
}

}  // namespace web
