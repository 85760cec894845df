// Windows code page 1252, the single-byte text the plant's label printers
// were set up for: labels printed in that encoding are converted from the
// server's UTF-8 here.
#pragma once

#include <string>
#include <string_view>

namespace frame {

// The text in code page 1252; a character the code page lacks, and any byte
// that is not well-formed UTF-8, becomes "?".
std::string utf8_to_cp1252(std::string_view text);

}  // namespace frame
