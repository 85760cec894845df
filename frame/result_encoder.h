// Encodes a server method's result as the single element of the answer's
// "result" array (no element for a procedure).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "frame/service.h"

namespace frame {

// An array: empty for a procedure, else [value]. Result lists become the
// list container with each table encoded; a failure here is an encoding
// failure of the whole answer.
nlohmann::ordered_json encode_result(const Result& result);

}  // namespace frame
