// A quick scanner for the JSON of table documents: strings without \u
// escapes, numbers that fit 64 bits, the usual structure. It reports the
// same events to a SAX handler as the JSON library's parser would, and gives
// up on anything else (including every malformed text), leaving such input
// to the library.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace frame {

// true: the whole text was one JSON value and every event was reported;
// false: the scanner gave up part way (events already reported are void).
bool scan_json(std::string_view text, nlohmann::json_sax<nlohmann::ordered_json>& sax);

}  // namespace frame
