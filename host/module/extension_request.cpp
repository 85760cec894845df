// Translation between the extension control block and the server's requests.
#include "host/module/extension_request.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "web/url.h"

namespace host {

namespace {

// Server variables are small; anything larger than this is refused.
constexpr isapi::DWORD kMaxVariableBytes = 1u << 20;

// A server variable's text, or empty when the web server has none. Most
// variables fit the buffer on the stack; a larger one is asked for again.
std::string server_variable(isapi::EXTENSION_CONTROL_BLOCK& ecb, const char* name) {
  // The callback takes a writable name.
  char variable[32] = {};
  std::strncpy(variable, name, sizeof variable - 1);
  char small[1024];
  isapi::DWORD size = sizeof small;
  std::string text;
  if (ecb.GetServerVariable(ecb.ConnID, variable, small, &size)) {
    text.assign(small, std::min<std::size_t>(size, sizeof small));
  } else {
    // Too small a buffer: the size needed comes back in size.
    if (size <= sizeof small || size > kMaxVariableBytes) return {};
    text.assign(size, '\0');
    if (!ecb.GetServerVariable(ecb.ConnID, variable, text.data(), &size)) return {};
    text.resize(std::min<std::size_t>(size, text.size()));
  }
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// "Name: value" lines of the raw header block, as the client sent them.
void parse_raw_headers(std::string_view raw, web::HeaderMap& headers) {
  while (!raw.empty()) {
    const auto end = raw.find('\n');
    std::string_view line = raw.substr(0, end);
    raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    headers.emplace(std::string(line.substr(0, colon)), std::string(value));
  }
}

web::HttpResponse refusal(int status, const char* message) {
  web::HttpResponse r;
  r.status = status;
  r.body = std::string(R"({"error":")") + message + "\"}";
  return r;
}

}  // namespace

std::variant<web::HttpRequest, web::HttpResponse> read_request(isapi::EXTENSION_CONTROL_BLOCK& ecb,
                                                               std::size_t max_body_bytes) {
  web::HttpRequest request;
  request.method = ecb.lpszMethod ? ecb.lpszMethod : "";
  request.script_name = server_variable(ecb, "SCRIPT_NAME");
  // The path as the client sent it (still percent-encoded, as the REST
  // contract decodes it segment by segment); the web server's own path info is
  // already decoded and serves only when the raw URL is not at hand.
  std::string path;
  const std::string raw_url = server_variable(ecb, "UNENCODED_URL");
  if (!raw_url.empty() && raw_url.compare(0, request.script_name.size(), request.script_name) == 0)
    path =
        raw_url.substr(request.script_name.size(), raw_url.find('?') - request.script_name.size());
  else if (ecb.lpszPathInfo)
    path = ecb.lpszPathInfo;
  request.target = path;
  if (ecb.lpszQueryString && *ecb.lpszQueryString)
    request.target += std::string("?") + ecb.lpszQueryString;
  parse_raw_headers(server_variable(ecb, "ALL_RAW"), request.headers);
  if (ecb.lpszContentType && *ecb.lpszContentType && request.header("Content-Type").empty())
    request.headers.emplace("Content-Type", ecb.lpszContentType);
  request.remote_addr = server_variable(ecb, "REMOTE_ADDR");
  const std::string port = server_variable(ecb, "SERVER_PORT");
  request.server_port = 0;
  for (char c : port) {
    if (c < '0' || c > '9' || request.server_port > 65535) break;
    request.server_port = request.server_port * 10 + (c - '0');
  }

  const bool unknown_length = ecb.cbTotalBytes == isapi::kUnknownLength;
  if (!unknown_length && ecb.cbTotalBytes > max_body_bytes)
    return refusal(413, "Request body exceeds the server's limit.");
  const std::size_t expected = unknown_length ? max_body_bytes + 1 : ecb.cbTotalBytes;
  const std::size_t at_hand = std::min<std::size_t>(ecb.cbAvailable, expected);
  if (at_hand > 0 && ecb.lpbData)
    request.body.assign(reinterpret_cast<const char*>(ecb.lpbData), at_hand);
  std::vector<char> chunk;
  if (request.body.size() < expected) chunk.resize(64 * 1024);
  while (request.body.size() < expected) {
    isapi::DWORD size =
        static_cast<isapi::DWORD>(std::min(chunk.size(), expected - request.body.size()));
    if (!ecb.ReadClient(ecb.ConnID, chunk.data(), &size) || size == 0) break;
    size = std::min<isapi::DWORD>(size, static_cast<isapi::DWORD>(chunk.size()));
    request.body.append(chunk.data(), size);
  }
  if (request.body.size() > max_body_bytes)
    return refusal(413, "Request body exceeds the server's limit.");
  if (!unknown_length && request.body.size() < expected)
    return refusal(400, "Request body ended before its announced length.");
  return request;
}

bool write_response(isapi::EXTENSION_CONTROL_BLOCK& ecb, const web::HttpResponse& response) {
  // Status line and header values made safe as the listener makes them: a
  // message in the reason phrase can never split the answer.
  const std::string status =
      std::to_string(response.status) + " " +
      web::reason_phrase(response.reason.empty() ? web::standard_reason(response.status)
                                                 : response.reason);
  std::string headers;
  if (!response.content_type.empty())
    headers += "Content-Type: " + web::reason_phrase(response.content_type) + "\r\n";
  for (const auto& [name, value] : response.headers)
    headers += web::reason_phrase(name) + ": " + web::reason_phrase(value) + "\r\n";
  headers += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n";
  isapi::HSE_SEND_HEADER_EX_INFO info{status.c_str(), headers.c_str(),
                                      static_cast<isapi::DWORD>(status.size()),
                                      static_cast<isapi::DWORD>(headers.size()), isapi::kTrue};
  ecb.dwHttpStatusCode = static_cast<isapi::DWORD>(response.status);
  if (!ecb.ServerSupportFunction(ecb.ConnID, isapi::kReqSendResponseHeaderEx, &info, nullptr,
                                 nullptr))
    return false;
  std::size_t sent = 0;
  while (sent < response.body.size()) {
    isapi::DWORD size =
        static_cast<isapi::DWORD>(std::min<std::size_t>(response.body.size() - sent, 1u << 30));
    if (!ecb.WriteClient(ecb.ConnID, const_cast<char*>(response.body.data() + sent), &size,
                         isapi::kIoSync) ||
        size == 0)
      return false;
    sent += size;
  }
  return true;
}

}  // namespace host
