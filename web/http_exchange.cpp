// The listener's request steps that do not touch the socket.
#include "web/http_exchange.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/http/error.hpp>

#include <limits>
#include <new>
#include <stdexcept>

#include "web/http_listener.h"
#include "web/url.h"

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// What Beast's field container can store per name and per value (it throws
// std::length_error past it).
constexpr std::size_t kMaxFieldPart = std::numeric_limits<std::uint16_t>::max() - 2;

}  // namespace

// Trailers get the same byte allowance as the head, counted by hand in on_field_impl.
RequestParser::RequestParser(const ListenerSettings& settings)
    : trailer_limit_(settings.max_header_bytes) {
  // header_limit takes a 32-bit count, so a larger setting is clamped rather than truncated.
  header_limit(static_cast<std::uint32_t>(
      std::min<std::size_t>(settings.max_header_bytes, std::numeric_limits<std::uint32_t>::max())));
  body_limit(settings.max_body_bytes);
}

void RequestParser::on_request_impl(http::verb method, beast::string_view method_text,
                                    beast::string_view target, int version, beast::error_code& ec) {
  // Storing a target or method the container cannot hold throws; that becomes header_limit, so the
  // caller answers 431 instead of the exception escaping the parser.
  try {
    message_.target(target);
    // An unknown verb keeps its text as sent, so the handler still sees the method.
    if (method != http::verb::unknown)
      message_.method(method);
    else
      message_.method_string(method_text);
    message_.version(version);
  } catch (const std::exception&) {
    ec = http::error::header_limit;
  }
}

void RequestParser::on_response_impl(int, beast::string_view, int, beast::error_code& ec) {
  ec = http::error::bad_version;  // never called for a request parser
}

void RequestParser::on_field_impl(http::field name, beast::string_view name_text,
                                  beast::string_view value, beast::error_code& ec) {
  if (name_text.size() > kMaxFieldPart || value.size() > kMaxFieldPart) {
    ec = http::error::header_limit;
    return;
  }
  // Once the head is done, fields are trailers. Each counts name plus value plus 4 for ": " and
  // CRLF, so "X-A: 12" adds 3 + 2 + 4 = 9 bytes.
  if (is_header_done()) {
    // A trailer part is not held to the header limit by the parser itself.
    trailer_bytes_ += name_text.size() + value.size() + 4;
    if (trailer_bytes_ > trailer_limit_) {
      ec = http::error::header_limit;
      return;
    }
  }
  try {
    message_.insert(name, name_text, value);
  } catch (const std::exception&) {
    ec = http::error::header_limit;
  }
}

void RequestParser::on_header_impl(beast::error_code& ec) {
  ec = {};
}

void RequestParser::on_body_init_impl(const boost::optional<std::uint64_t>& content_length,
                                      beast::error_code& ec) {
  // The reader writes straight into the message's body. Its init or growth can throw on a size it
  // cannot reserve, and that is reported as body_limit, which answers 413.
  reader_.emplace(message_.base(), message_.body());
  try {
    reader_->init(content_length, ec);
  } catch (const std::exception&) {
    ec = http::error::body_limit;
  }
}

std::size_t RequestParser::on_body_impl(beast::string_view body, beast::error_code& ec) {
  try {
    return reader_->put(boost::asio::buffer(body.data(), body.size()), ec);
  } catch (const std::exception&) {
    ec = http::error::body_limit;
    return 0;
  }
}

// Chunk headers carry nothing kept; chunk data takes the same reader as a plain body, so the body
// limit holds for both.
void RequestParser::on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) {}

std::size_t RequestParser::on_chunk_body_impl(std::uint64_t, beast::string_view body,
                                              beast::error_code& ec) {
  return on_body_impl(body, ec);
}

void RequestParser::on_finish_impl(beast::error_code& ec) {
  // No reader exists when the request had no body, so there is nothing to finish.
  if (reader_) reader_->finish(ec);
}

std::size_t read_buffer_limit(const ListenerSettings& settings) {
  // For example, max_header_bytes of 8192 allows 8192 + 16384 = 24576 bytes. A head larger than
  // that ends with buffer_overflow.
  return settings.max_header_bytes + 16 * 1024;
}

HttpRequest to_http_request(WireRequest&& message, const std::string& remote_addr,
                            int server_port) {
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  for (const auto& field : message)
    request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  request.body = std::move(message.body());
  request.remote_addr = remote_addr;
  request.server_port = server_port;
  return request;
}

std::optional<HttpResponse> answer_to_read_error(beast::error_code ec) {
  namespace asio = boost::asio;
  // These codes mean the peer left, the stream timed out or the socket was closed; no answer is
  // written.
  if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
      ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
      ec == asio::error::eof || ec == asio::error::broken_pipe || ec == asio::error::bad_descriptor)
    return std::nullopt;
  HttpResponse r;
  if (ec == http::error::body_limit) {
    r.status = 413;
    r.body = R"({"error":"Request body exceeds the server's limit."})";
  } else if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    r.status = 431;
    r.body = R"({"error":"Request headers exceed the server's limit."})";
  } else {
    r.status = 400;
    r.body = R"({"error":"Malformed HTTP request."})";
  }
  return r;
}

HttpResponse serve(const RequestHandler& handler, const HttpRequest& request) noexcept {
  try {
    return handler(request);
  } catch (...) {
  }
  // Building the 500 body can itself throw when memory is short, hence the second try with an
  // empty body.
  try {
    HttpResponse r;
    r.status = 500;
    r.body = R"({"error":"Internal server error."})";
    return r;
  } catch (...) {
    return HttpResponse{500, {}, {}, {}, {}};  // out of memory: a bare 500
  }
}

std::shared_ptr<WireResponse> to_wire_response(HttpResponse r, bool keep_alive, unsigned version) {
  auto res = std::make_shared<WireResponse>();
  res->version(version);
  res->result(static_cast<unsigned>(r.status));
  res->reason(status_reason(r.reason.empty() ? standard_reason(r.status) : r.reason));
  for (const auto& [name, value] : r.headers) res->insert(name, reason_phrase(value));
  // set replaces any Content-Type already inserted from r.headers, so content_type wins.
  if (!r.content_type.empty()) res->set(http::field::content_type, r.content_type);
  res->keep_alive(keep_alive);
  res->body() = std::move(r.body);
  // Runs last so Content-Length matches the moved-in body and agrees with the keep-alive choice.
  res->prepare_payload();
  return res;
}

}  // namespace web
