// Printing label text on the printers of the server machine through CUPS:
// the list of printers the terminals may name, and one raw job per label so
// the label printer receives the ZPL exactly as merged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/settings.h"

namespace frame {

class LabelPrinter {
 public:
  // The operator's message for each failing step of a print.
  static constexpr const char* kOpenFailed = "Problemas ao abrir a porta da impressora !";
  static constexpr const char* kWriteFailed = "Problemas ao enviar dados para a impressora !";
  static constexpr const char* kCloseFailed = "Problemas ao fechar a conexão com a impressora !";

  // server: the CUPS server to talk to, as a domain socket path or
  // "host[:port]"; empty means the system's own (client.conf, CUPS_SERVER).
  // Each call opens its own connection, so sessions printing at once share
  // no state. encoding: the bytes the printer receives for the UTF-8 text.
  explicit LabelPrinter(std::string server = {}, LabelEncoding encoding = LabelEncoding::Cp1252);

  // Names of the server's print queues, in the order CUPS lists them.
  std::vector<std::string> printers() const;

  // Sends text plus a line break as one raw job to the queue named exactly
  // printer_name (letter case counts); an unknown name prints on the default
  // queue. A character the encoding lacks prints as "?". Throws frame::Error with the operator's
  // message when the job cannot be opened, written or closed.
  void print(std::string_view printer_name, std::string_view text) const;

 private:
  std::string server_;
  LabelEncoding encoding_;
};

}  // namespace frame
