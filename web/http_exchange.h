// One request's way through the listener apart from the socket: the request
// parser with the server's limits, the parsed message handed to the server as
// an HttpRequest, the answer to a parser or stream error, and the answer put
// in wire form. The listener and the raw-request fuzzer share these steps.
#pragma once

#include <utility>  // Boost 1.74 uses std::exchange without including it

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "web/http_types.h"

namespace web {

struct ListenerSettings;

using WireRequest = boost::beast::http::request<boost::beast::http::string_body>;
using WireResponse = boost::beast::http::response<boost::beast::http::string_body>;

// A request parser that never throws: a field the message container cannot
// hold (Beast keeps a field's name and value in at most 65,533 bytes, and
// throws past that, trailers included) ends the request with
// http::error::header_limit instead. Header and body limits come from the
// listener settings. One parser per request.
class RequestParser final : public boost::beast::http::basic_parser<true> {
 public:
  explicit RequestParser(const ListenerSettings& settings);
  WireRequest& get() { return message_; }
  WireRequest release() { return std::move(message_); }

 private:
  void on_request_impl(boost::beast::http::verb method, boost::beast::string_view method_text,
                       boost::beast::string_view target, int version,
                       boost::beast::error_code& ec) override;
  void on_response_impl(int, boost::beast::string_view, int, boost::beast::error_code& ec) override;
  void on_field_impl(boost::beast::http::field name, boost::beast::string_view name_text,
                     boost::beast::string_view value, boost::beast::error_code& ec) override;
  void on_header_impl(boost::beast::error_code& ec) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>& content_length,
                         boost::beast::error_code& ec) override;
  std::size_t on_body_impl(boost::beast::string_view body, boost::beast::error_code& ec) override;
  void on_chunk_header_impl(std::uint64_t size, boost::beast::string_view extensions,
                            boost::beast::error_code& ec) override;
  std::size_t on_chunk_body_impl(std::uint64_t remain, boost::beast::string_view body,
                                 boost::beast::error_code& ec) override;
  void on_finish_impl(boost::beast::error_code& ec) override;

  WireRequest message_;
  std::optional<boost::beast::http::string_body::reader> reader_;
  std::size_t trailer_bytes_ = 0;
  std::size_t trailer_limit_;
};

// Bytes the read buffer may hold: a whole request head (or trailer part) plus
// room for reading ahead. A head or trailer past this ends the request.
std::size_t read_buffer_limit(const ListenerSettings& settings);

// The HttpRequest the server sees for a parsed message.
HttpRequest to_http_request(WireRequest&& message, const std::string& remote_addr, int server_port);

// The answer to a failed read: 413, 431 or 400 with a short JSON message;
// nullopt when the peer went away or timed out (the connection just closes).
std::optional<HttpResponse> answer_to_read_error(boost::beast::error_code ec);

// Runs the handler; any exception becomes a 500 answer (never escapes).
HttpResponse serve(const RequestHandler& handler, const HttpRequest& request) noexcept;

// The wire form of an answer: the operator message as reason phrase, made
// safe and bounded, and header values made safe.
std::shared_ptr<WireResponse> to_wire_response(HttpResponse response, bool keep_alive,
                                               unsigned version);

}  // namespace web
