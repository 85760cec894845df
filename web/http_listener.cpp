// The HTTP/1.1 listener over Boost.Beast. Sockets are read and written
// asynchronously on a few I/O threads, so hundreds of idle keep-alive
// terminals cost no thread each; every request runs on the worker pool,
// because a call may wait on the database.
#include "web/http_listener.h"

#include <utility>  // Boost 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <typeinfo>
#include <vector>

#include "frame/ini_file.h"
#include "frame/server_log.h"
#include "web/http_exchange.h"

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
  s.header_timeout_seconds = positive("HeaderTimeoutSeconds", s.header_timeout_seconds);
  s.body_progress_seconds = positive("BodyProgressSeconds", s.body_progress_seconds);
  const int grace = ini.get_int("Server", "ShutdownGraceSeconds", s.shutdown_grace_seconds);
  if (grace >= 0) s.shutdown_grace_seconds = grace;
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
  std::atomic<bool> draining{false};  // stopping: no new request is read

  void accept();
  bool evict_one();
  void run_io();
  std::vector<std::shared_ptr<Connection>> open_connections();
};

// Where a connection stands; a new connection under pressure closes the
// lowest first.
enum class Phase : int { Idle, Head, Body, Call, Answer, Closed };

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, HttpListener::Impl& owner)
      : stream_(std::move(socket)), buffer_(read_buffer_limit(owner.settings)), owner_(owner) {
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
    wait_for_request();
  }

  ~Connection() {
    std::lock_guard lock(owner_.connections_mutex);
    owner_.connections.erase(this);
    --owner_.connection_count;
  }

  Phase phase() const { return static_cast<Phase>(phase_.load()); }
  std::chrono::steady_clock::rep phase_since() const { return since_.load(); }
  auto executor() { return stream_.get_executor(); }

  // Marks the connection closed from any thread (so that it is not chosen
  // twice) and closes it on its own strand. False when it has a call running
  // or an answer going out by now.
  bool evict() {
    int seen = phase_.load();
    while (seen < static_cast<int>(Phase::Call))
      if (phase_.compare_exchange_weak(seen, static_cast<int>(Phase::Closed))) {
        asio::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
        return true;
      }
    return false;
  }

  // Stopping: a connection without a call running closes now; one with a
  // call writes its answer first.
  void drain() {
    if (phase() < Phase::Call) close();
  }

  void close() {
    phase_.store(static_cast<int>(Phase::Closed));
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

 private:
  // Moves to the next phase unless the connection was closed meanwhile.
  bool enter(Phase next) {
    int seen = phase_.load();
    while (seen != static_cast<int>(Phase::Closed))
      if (phase_.compare_exchange_weak(seen, static_cast<int>(next))) {
        since_.store(std::chrono::steady_clock::now().time_since_epoch().count());
        return true;
      }
    return false;
  }

  // An idle keep-alive connection waits up to KeepAliveSeconds for the first
  // byte of its next request; from then the whole head must come within the
  // header deadline, however slowly it trickles.
  void wait_for_request() {
    if (owner_.draining) return close();
    parser_.emplace(owner_.settings);
    if (buffer_.size() > 0) return read_header();  // pipelined
    if (!enter(Phase::Idle)) return close();
    stream_.expires_after(std::chrono::seconds(owner_.settings.keep_alive_seconds));
    stream_.async_read_some(
        buffer_.prepare(std::min<std::size_t>(4096, buffer_.max_size() - buffer_.size())),
        [self = shared_from_this()](beast::error_code ec, std::size_t n) {
          self->buffer_.commit(n);
          if (ec) return self->close();
          self->read_header();
        });
  }

  void read_header() {
    if (!enter(Phase::Head)) return close();
    stream_.expires_after(std::chrono::seconds(owner_.settings.header_timeout_seconds));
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
      stream_.expires_after(std::chrono::seconds(owner_.settings.body_progress_seconds));
      http::async_write(stream_, *cont,
                        [self = shared_from_this(), cont](beast::error_code ec2, std::size_t) {
                          if (ec2) return self->close();
                          self->read_body();
                        });
      return;
    }
    read_body();
  }

  // The body is read piece by piece, each within the progress deadline.
  void read_body() {
    if (!enter(Phase::Body)) return close();
    if (parser_->is_done()) return on_request();
    stream_.expires_after(std::chrono::seconds(owner_.settings.body_progress_seconds));
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) return self->fail(ec);
                            self->read_body();
                          });
  }

  void fail(beast::error_code ec) {
    auto answer = answer_to_read_error(ec);
    if (!answer) return close();
    write(std::move(*answer), /*keep_alive=*/false, 11);
  }

  void on_request() {
    if (!enter(Phase::Call)) return close();
    const bool keep_alive = parser_->get().keep_alive();
    const unsigned version = parser_->get().version();
    HttpRequest request = to_http_request(parser_->release(), remote_, local_port_);
    stream_.expires_never();
    asio::post(*owner_.workers, [self = shared_from_this(), request = std::move(request),
                                 keep_alive, version]() mutable {
      try {
        HttpResponse response = serve(self->owner_.handler, request);
        asio::post(self->stream_.get_executor(),
                   [self, response = std::move(response), keep_alive, version]() mutable {
                     self->write(std::move(response), keep_alive, version);
                   });
      } catch (...) {
        // Out of memory on the way back: the connection closes with self.
      }
    });
  }

  void write(HttpResponse r, bool keep_alive, unsigned version) {
    if (!enter(Phase::Answer)) return close();
    auto res = to_wire_response(std::move(r), keep_alive && !owner_.draining, version);
    stream_.expires_after(std::chrono::seconds(owner_.settings.keep_alive_seconds));
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
                        if (ec || !res->keep_alive()) return self->close();
                        self->wait_for_request();
                      });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  HttpListener::Impl& owner_;
  std::string remote_;
  int local_port_ = 0;
  std::atomic<int> phase_{static_cast<int>(Phase::Idle)};
  std::atomic<std::chrono::steady_clock::rep> since_{
      std::chrono::steady_clock::now().time_since_epoch().count()};
};

std::vector<std::shared_ptr<Connection>> HttpListener::Impl::open_connections() {
  std::vector<std::shared_ptr<Connection>> open;
  std::lock_guard guard(connections_mutex);
  for (auto& [ptr, weak] : connections)
    if (auto c = weak.lock()) open.push_back(std::move(c));
  return open;
}

// Closes the idle keep-alive connection waiting longest, else the incomplete
// request started first. False when every connection is busy with a call.
bool HttpListener::Impl::evict_one() {
  auto open = open_connections();
  std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) {
    if (a->phase() != b->phase()) return a->phase() < b->phase();
    return a->phase_since() < b->phase_since();
  });
  for (auto& c : open) {
    if (c->phase() >= Phase::Call) break;
    if (c->evict()) return true;
  }
  return false;
}

void HttpListener::Impl::accept() {
  acceptor->async_accept(asio::make_strand(*io), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (!ec) {
      if (connection_count >= settings.max_connections && !evict_one()) {
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        ++connection_count;
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Connection>(std::move(socket), *this)->start();
      }
    }
    accept();
  });
}

// The I/O threads' loop. Nothing a connection does may stop the server: an
// exception out of a handler ends only that connection (its handler, and the
// connection with it, is gone) and the loop goes on. The log names the type
// only: a message could carry request data.
void HttpListener::Impl::run_io() {
  while (true) {
    try {
      io->run();
      return;
    } catch (const std::exception& e) {
      frame::server_log::event_failed(
          std::string("listener: a connection ended by an unexpected ") + typeid(e).name());
    } catch (...) {
      frame::server_log::event_failed("listener: a connection ended by an unexpected exception");
    }
  }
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
    impl_->io_threads.emplace_back([impl = impl_.get()] { impl->run_io(); });
  impl_->active = true;
}

void HttpListener::stop() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->active) return;
  Impl& impl = *impl_;
  impl.draining = true;
  const auto on_every_connection = [&impl](void (Connection::*step)()) {
    for (auto& c : impl.open_connections()) asio::post(c->executor(), [c, step] { (*c.*step)(); });
  };
  asio::post(*impl.io, [&impl, on_every_connection] {
    beast::error_code ec;
    impl.acceptor->close(ec);
    on_every_connection(&Connection::drain);
  });
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(std::max(0, impl.settings.shutdown_grace_seconds));
  while (impl.connection_count > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (impl.connection_count > 0) {
    if (impl.settings.on_grace_expired) impl.settings.on_grace_expired();
    asio::post(*impl.io, [on_every_connection] { on_every_connection(&Connection::close); });
  }
  impl.workers->join();  // calls past the grace period end; their answers find closed sockets
  impl.work.reset();
  impl.io->stop();
  for (auto& t : impl.io_threads) t.join();
  impl.io_threads.clear();
  impl.acceptor.reset();
  impl.workers.reset();
  impl.io.reset();  // frees the connections still referenced by pending handlers
  impl.active = false;
  impl.draining = false;
  impl.port = 0;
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
