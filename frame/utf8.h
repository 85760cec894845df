// UTF-8 well-formedness (RFC 3629: no overlong forms, no surrogates, nothing
// past U+10FFFF), the rule the JSON library applies to every string.
#pragma once

#include <cstddef>
#include <string_view>

namespace frame {

// Length of the well-formed sequence starting at s[i]; 0 when there is none.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i);

}  // namespace frame
