// The relay of print jobs to the print server.
#include "frame/print_server_relay.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace frame {

namespace {
// Of an error answer, the part passed on to the terminal.
constexpr std::size_t kMaxAnswerText = 4000;
}  // namespace

void relay_print_job(const std::string& host, const std::string& port,
                     const std::string& json_text) {
  int port_number = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), port_number);
  if (host.empty()) throw std::runtime_error("No print server host configured");
  if (ec != std::errc() || end != port.data() + port.size() || port_number <= 0 ||
      port_number > 65535)
    throw std::runtime_error("Invalid print server port '" + port + "'");
  // Cookies off, redirects not followed: a plain client.
  httplib::Client client(host, port_number);
  client.set_follow_location(false);
  client.set_connection_timeout(10, 0);
  client.set_read_timeout(60, 0);
  httplib::Request request;
  request.method = "POST";
  request.path = "/datasnap/rest/TPrintServer/DoPrint";
  request.headers = {{"Accept-Charset", "UTF-8"}, {"Content-Type", "application/json"}};
  request.body = json_text;
  // Only the start of the answer is kept: a print server cannot make the
  // relay hold an answer of any size.
  std::string answer;
  request.content_receiver = [&answer](const char* data, std::size_t length, std::uint64_t,
                                       std::uint64_t) {
    if (answer.size() < kMaxAnswerText)
      answer.append(data, std::min(length, kMaxAnswerText - answer.size()));
    return true;
  };
  auto result = client.send(request);
  if (!result) throw std::runtime_error(httplib::to_string(result.error()));
  // An error status means the job was not printed: the terminal must hear it
  // as it hears a failed send, not as success.
  if (result->status < 200 || result->status > 299) {
    std::string text = std::to_string(result->status);
    if (!answer.empty()) text += " " + answer;
    throw std::runtime_error(text);
  }
}

}  // namespace frame
