// How deeply a JSON text nests arrays and objects, found by one pass over the
// characters before it is parsed: bodies and encoded tables over the limit are
// refused without building anything, and the parse itself runs without a
// per-element callback.
#pragma once

#include <string_view>

namespace frame {

// The greatest number of arrays and objects open at once (0 for a scalar);
// brackets inside strings do not count. Stops counting once past `limit`.
int json_nesting_depth(std::string_view text, int limit);

}  // namespace frame
