// Base64 encoding and decoding of the wire's table text and blob values.
#include "frame/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "frame/error.h"

namespace frame {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int kInvalid = -1;
constexpr int kSpace = -2;
constexpr int kPad = -3;

constexpr std::array<int, 256> make_decode_table() {
  std::array<int, 256> table{};
  for (auto& t : table) t = kInvalid;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  for (char c : {' ', '\t', '\r', '\n', '\f', '\v'}) table[static_cast<unsigned char>(c)] = kSpace;
  table[static_cast<unsigned char>('=')] = kPad;
  return table;
}

constexpr std::array<int, 256> kDecode = make_decode_table();

[[noreturn]] void fail(std::string what, std::size_t position) {
  throw Error("Invalid Base64 text: " + what + " at position " + std::to_string(position),
              ErrorKind::BadArgument);
}

}  // namespace

namespace {

// The Base64 characters of bytes, without line breaks, into dst (room for
// (size + 2) / 3 * 4 characters).
void encode_groups(std::string_view bytes, char* dst) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = kAlphabet[(v >> 6) & 63];
    *dst++ = kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest) {
    const std::uint32_t v = (p[i] << 16) | (rest == 2 ? p[i + 1] << 8 : 0);
    *dst++ = kAlphabet[v >> 18];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *dst = '=';
  }
}

}  // namespace

// Every encoded table of every answer passes here: the characters are
// written straight into place, the line breaks inserted after.
std::string base64_encode(std::string_view bytes, std::size_t line_length) {
  const std::size_t chars = (bytes.size() + 2) / 3 * 4;
  const std::size_t breaks = line_length && chars ? (chars - 1) / line_length : 0;
  std::string out(chars + 2 * breaks, '\0');
  encode_groups(bytes, out.data());
  if (breaks == 0) return out;
  // Lines move back to their places from the last one, so none is overwritten
  // before it has moved.
  for (std::size_t line = breaks; line > 0; --line) {
    const std::size_t from = line * line_length;
    const std::size_t length = std::min(line_length, chars - from);
    const std::size_t to = from + 2 * line;
    std::memmove(out.data() + to, out.data() + from, length);
    out[to - 2] = '\r';
    out[to - 1] = '\n';
  }
  return out;
}

std::string base64_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int in_group = 0;  // sextets collected in the current group of four
  int padding = 0;   // '=' seen; only white space and more '=' may follow
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const int d = kDecode[static_cast<unsigned char>(text[pos])];
    if (d == kSpace) continue;
    if (d == kInvalid) fail("character that is not Base64", pos);
    if (d == kPad) {
      // Padding completes a group of two or three sextets.
      if (in_group + padding < 2 || in_group + padding >= 4) fail("misplaced padding", pos);
      ++padding;
      continue;
    }
    if (padding) fail("data after padding", pos);
    group = (group << 6) | static_cast<std::uint32_t>(d);
    if (++in_group == 4) {
      out += static_cast<char>(group >> 16);
      out += static_cast<char>((group >> 8) & 0xFF);
      out += static_cast<char>(group & 0xFF);
      group = 0;
      in_group = 0;
    }
  }
  if (padding && in_group + padding != 4) fail("incomplete padding", text.size());
  if (in_group == 1) fail("truncated group", text.size());
  if (in_group == 2) {
    out += static_cast<char>(group >> 4);
  } else if (in_group == 3) {
    out += static_cast<char>(group >> 10);
    out += static_cast<char>((group >> 2) & 0xFF);
  }
  return out;
}

}  // namespace frame
