// Requests and answers of the web-server extension: the host-neutral request
// built from an extension control block, and an answer written back through
// its callbacks.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "host/module/isapi.h"
#include "web/http_types.h"

namespace host {

// The request of a control block: method, path after the script name, query,
// headers (from the raw header block), body (the bytes at hand plus what
// ReadClient gives), remote address, server port, script name. An answer
// instead when the body is larger than max_body_bytes (413) or cut short (400).
std::variant<web::HttpRequest, web::HttpResponse> read_request(isapi::EXTENSION_CONTROL_BLOCK& ecb,
                                                               std::size_t max_body_bytes);

// Sends the status line, headers (keep-alive) and body. False when the web
// server refused any part.
bool write_response(isapi::EXTENSION_CONTROL_BLOCK& ecb, const web::HttpResponse& response);

}  // namespace host
