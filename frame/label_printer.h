// Printing label text on the printers of the server machine through CUPS:
// the list of printers the terminals may name, and one raw job per label so
// the label printer receives the ZPL exactly as merged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace frame {

class LabelPrinter {
 public:
  // server: the CUPS server to talk to, as a domain socket path or
  // "host[:port]"; empty means the system's own (client.conf, CUPS_SERVER).
  // Each call opens its own connection, so sessions printing at once share
  // no state.
  explicit LabelPrinter(std::string server = {});

  // Names of the server's print queues, in the order CUPS lists them.
  std::vector<std::string> printers() const;

  // Sends text plus a line break as one raw job to the queue named exactly
  // printer_name (letter case counts); an unknown name prints on the default
  // queue. Throws frame::Error with the operator's message when the job
  // cannot be opened, written or closed.
  void print(std::string_view printer_name, std::string_view text) const;

 private:
  std::string server_;
};

}  // namespace frame
