// UTF-8 to code page 1252.
#include "frame/cp1252.h"

#include <cstdint>

#include "frame/utf8.h"

namespace frame {

namespace {

// The characters of bytes 0x80-0x9F, the part where 1252 differs from
// Latin-1 (0 where the byte has no character).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only the lead byte's mask depends on the length: 5, 4 or 3 payload bits for 2, 3 or 4 bytes, and
// each continuation byte adds 6.
char32_t decode(std::string_view s, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
             (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

char to_byte(char32_t c) {
  // Code points below 0x80 and from 0xA0 to 0xFF map to the same byte, so 0xE9 stays byte 0xE9.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // The table's 0 entries can never match, because 0 has already returned above.
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string utf8_to_cp1252(std::string_view text) {
  std::string out;
  // Each sequence yields exactly one byte, so the output is never longer than the input.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      out.push_back('?');
      // Only one byte is skipped, so each malformed byte becomes its own "?".
      ++i;
      continue;
    }
    out.push_back(to_byte(decode(text, i, length)));
    i += length;
  }
  return out;
}

}  // namespace frame
