// Fuzzes the listener's request path with raw bytes off the wire: request
// lines, headers, chunked bodies, trailers and pipelined requests go through
// the listener's own parser, limits, error answers and response writing, and
// every parsed request through the server container's routing (the plant's
// registered classes). The first byte sets how many bytes each read gets, so
// requests also arrive in pieces. Any input must end in answers, never in a
// crash or an exception.
#include <utility>  // Boost 1.74 uses std::exchange without including it

#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "services/registry.h"
#include "web/http_exchange.h"
#include "web/http_listener.h"
#include "web/server_container.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

web::ServerContainer& container() {
  // A module directory of its own with no config.ini: routing, sessions and
  // authentication run, no database is reached.
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvos-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  static web::ServerContainer c(services::registry(), {.module_dir = dir});
  return c;
}

web::ListenerSettings settings() {
  web::ListenerSettings s;
  s.max_header_bytes = 16 * 1024;
  s.max_body_bytes = 256 * 1024;
  return s;
}

std::size_t written = 0;  // keeps the serialized answers from being optimized away

void send(const std::shared_ptr<web::WireResponse>& response) {
  std::ostringstream out;
  out << *response;
  written += out.str().size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const web::ListenerSettings limits = settings();
  static const web::RequestHandler handler = [](const web::HttpRequest& r) {
    return container().handle(r);
  };
  boost::asio::io_context io;
  beast::test::stream stream(io,
                             beast::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  stream.read_size(data[0] < 0x80 ? data[0] + 1u : 65536u);
  stream.close_remote();
  beast::flat_buffer buffer(web::read_buffer_limit(limits));
  for (int request = 0; request < 64; ++request) {  // pipelined requests
    web::RequestParser parser(limits);
    beast::error_code ec;
    http::read(stream, buffer, parser, ec);
    if (ec) {
      if (auto answer = web::answer_to_read_error(ec))
        send(web::to_wire_response(std::move(*answer), false, 11));
      break;
    }
    const bool keep_alive = parser.get().keep_alive();
    const unsigned version = parser.get().version();
    const web::HttpRequest parsed = web::to_http_request(parser.release(), "127.0.0.1", 8080);
    send(web::to_wire_response(web::serve(handler, parsed), keep_alive, version));
    if (!keep_alive) break;
  }
  return 0;
}
