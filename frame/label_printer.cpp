// CUPS side of label printing: a per-call connection to the configured
// server, destination lookup and the raw job itself.
#include "frame/label_printer.h"

#include <cups/cups.h>

#include <cstdlib>
#include <memory>

#include "frame/cp1252.h"
#include "frame/error.h"

namespace frame {
namespace {

constexpr const char* kOpenFailed = LabelPrinter::kOpenFailed;
constexpr const char* kWriteFailed = LabelPrinter::kWriteFailed;
constexpr const char* kCloseFailed = LabelPrinter::kCloseFailed;

// Terminals ended each label with the line break of the original Windows
// server; the label printers expect the same bytes from us.
constexpr std::string_view kLineBreak = "\r\n";

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

// The destination list of one connection, freed with it.
class Destinations {
 public:
  explicit Destinations(http_t* http) : count_(cupsGetDests2(http, &dests_)) {}
  ~Destinations() { cupsFreeDests(count_, dests_); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  // Queues only: lpoptions instances ("name/instance") are not printers.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int i = 0; i < count_; ++i)
      if (dests_[i].instance == nullptr) out.emplace_back(dests_[i].name);
    return out;
  }

  // The queue named exactly name, or else the default one; null when the
  // server has neither.
  const cups_dest_t* find(std::string_view name) const {
    for (int i = 0; i < count_; ++i)
      if (dests_[i].instance == nullptr && name == dests_[i].name) return &dests_[i];
    return cupsGetDest(nullptr, nullptr, count_, dests_);
  }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_;
};

// Splits "host[:port]" (a socket path has no port) for httpConnect2.
Connection connect(const std::string& server) {
  std::string host = server.empty() ? cupsServer() : server;
  int port = ippPort();
  if (!host.empty() && host.front() != '/') {
    auto colon = host.rfind(':');
    // A bare IPv6 address has several colons and no port unless bracketed.
    if (colon != std::string::npos && host.find(':') == colon) {
      port = std::atoi(host.c_str() + colon + 1);
      host.resize(colon);
    }
  }
  return Connection(
      httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
}

}  // namespace

LabelPrinter::LabelPrinter(std::string server, LabelEncoding encoding)
    : server_(std::move(server)), encoding_(encoding) {}

std::vector<std::string> LabelPrinter::printers() const {
  Connection http = connect(server_);
  if (!http) return {};  // no print server: no printers installed
  return Destinations(http.get()).names();
}

void LabelPrinter::print(std::string_view printer_name, std::string_view text) const {
  Connection http = connect(server_);
  if (!http) throw Error(kOpenFailed);
  Destinations dests(http.get());
  const cups_dest_t* dest = dests.find(printer_name);
  if (dest == nullptr) throw Error(kOpenFailed);

  int job = cupsCreateJob(http.get(), dest->name, "Etiqueta", 0, nullptr);
  if (job == 0) throw Error(kOpenFailed);
  if (cupsStartDocument(http.get(), dest->name, job, "Etiqueta", CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http.get(), dest->name, job, 0);
    throw Error(kOpenFailed);
  }

  auto write = [&](std::string_view bytes) {
    return cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  };
  const std::string cp1252 =
      encoding_ == LabelEncoding::Cp1252 ? utf8_to_cp1252(text) : std::string();
  if (!write(encoding_ == LabelEncoding::Cp1252 ? std::string_view(cp1252) : text) ||
      !write(kLineBreak)) {
    // The document is incomplete: finish the request so the connection is
    // usable, then drop the job rather than print half a label.
    cupsFinishDocument(http.get(), dest->name);
    cupsCancelJob2(http.get(), dest->name, job, 0);
    throw Error(kWriteFailed);
  }
  if (cupsFinishDocument(http.get(), dest->name) != IPP_STATUS_OK) throw Error(kCloseFailed);
}

}  // namespace frame
