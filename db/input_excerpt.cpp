// Bounded quotes of outside values in messages.
#include "db/input_excerpt.h"

namespace db {

std::string input_excerpt(std::string_view value) {
  if (value.size() <= kMaxQuotedBytes) return std::string(value);
  std::size_t end = kMaxQuotedBytes;
  // Never split a UTF-8 sequence: back up over continuation bytes.
  while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  return std::string(value.substr(0, end)) + "... (cortado; " + std::to_string(value.size()) +
         " bytes)";
}

}  // namespace db
