// Base64 (RFC 4648, standard alphabet with padding): the outer layer of an
// encoded table on the wire, and the form of blob values inside a table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace frame {

// Encodes bytes; with line_length > 0 the output is cut into lines of that
// many characters separated by CR LF (no break after the last line).
std::string base64_encode(std::string_view bytes, std::size_t line_length = 76);

// Decodes Base64 text, skipping white space (CR, LF, blanks, tabs). Throws
// frame::Error naming the position of the first character that is not
// Base64, of misplaced padding, or of a truncated last group.
std::string base64_decode(std::string_view text);

}  // namespace frame
