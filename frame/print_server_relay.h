// The relay of print jobs to the plant's separate print server: the JSON the
// terminal composed is posted unchanged to its DoPrint method.
#pragma once

#include <string>

namespace frame {

// POSTs json_text to http://host:port/datasnap/rest/TPrintServer/DoPrint and
// waits for the answer. Throws std::runtime_error with the client's message
// when nothing could be sent or received, and with the status and the
// answer's text (its first 4000 bytes) when the print server answers other
// than 2xx.
void relay_print_job(const std::string& host, const std::string& port,
                     const std::string& json_text);

}  // namespace frame
