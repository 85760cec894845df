// Decoding of request paths and query strings, and the safe reason phrase.
#include "web/url.h"

#include <algorithm>

namespace web {

namespace {

// Accepts hex digits in either case; -1 marks a character that is not a hex digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The lead byte gives the length and its payload bits; for example, C3 A9 gives len 2 and cp =
// (0x03 << 6) | 0x29 = 0xE9.
bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    unsigned int cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      // A stray continuation byte (10xxxxxx) or a lead byte of F8 or above cannot start a
      // sequence.
      return false;
    }
    // A sequence cut off at the end of the text is rejected rather than read past the end.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both hex digits must follow: "%4" at the end of the text fails, and "%41" passes.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // The decoded byte is not scanned again, so "%2541" decodes to the literal "%41".
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  // UTF-8 is checked on the whole output, so a character written as several escapes, such as
  // "%C3%A9", is checked once its bytes are joined.
  if (!is_valid_utf8(out)) return std::nullopt;
  return out;
}

std::optional<std::map<std::string, std::string, db::CaseInsensitiveLess>> parse_query(
    std::string_view query) {
  std::map<std::string, std::string, db::CaseInsensitiveLess> result;
  // Empty parts, as in "a=1&&b=2", are skipped; a part with no '=' gives its name an empty value.
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    auto eq = part.find('=');
    auto name = percent_decode(part.substr(0, eq), true);
    auto value = percent_decode(
        eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1), true);
    if (!name || !value) return std::nullopt;
    // emplace never replaces an existing key, and keys are compared without regard to case, so
    // "a=1&A=2" keeps "1".
    result.emplace(std::move(*name), std::move(*value));
  }
  return result;
}

// Each escaped byte grows to three characters, so the output can be up to three times longer than
// the message.
std::string reason_phrase(std::string_view message) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(message.size());
  for (const char ch : message) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out.push_back(' ');
    } else if (c >= 0x80 || c == '%') {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string status_reason(std::string_view message) {
  // A message that fits may still grow past the limit once escaped, so the escaped length is
  // checked as well.
  if (message.size() <= kMaxReasonBytes) {
    std::string whole = reason_phrase(message);
    if (whole.size() <= kMaxReasonBytes) return whole;
  }
  // Room for " ... (mais 18446744073709551615 erros)".
  constexpr std::size_t kRoom = kMaxReasonBytes - 48;
  std::string out;
  std::size_t shown = 0, left = 0;
  // Once one line does not fit, left becomes nonzero and every later line is counted as left out,
  // even a short one, so the lines shown are always the first ones in order.
  for (std::size_t start = 0; start < message.size();) {
    std::size_t end = message.find('\n', start);
    if (end == std::string_view::npos) end = message.size();
    std::string_view line = message.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (left == 0 && line.size() <= kRoom) {
      std::string next = reason_phrase(line);
      // The two-byte separator is counted even for the first line, which keeps the check simple
      // and costs at most two bytes.
      if (out.size() + 2 + next.size() <= kRoom) {
        if (!out.empty()) out += "  ";
        out += next;
        ++shown;
        continue;
      }
    }
    ++left;
  }
  // This case covers a first non-empty line that does not fit on its own.
  if (shown == 0) {
    // One long line: keep its start, never splitting an escape.
    out = reason_phrase(message.substr(0, kRoom));
    out.resize(std::min(out.size(), kRoom));
    // Since '%' itself is always escaped, any '%' in the last two bytes begins an escape that was
    // cut off; for example, a trailing "%C" is removed.
    if (const auto pct = out.find('%', out.size() >= 2 ? out.size() - 2 : 0);
        pct != std::string::npos)
      out.resize(pct);
    return out + " ...";
  }
  if (left == 0) return out;
  // The count uses the singular for one line and the plural otherwise, such as "(mais 1 erro)" and
  // "(mais 3 erros)".
  return out + " ... (mais " + std::to_string(left) + (left == 1 ? " erro)" : " erros)");
}

}  // namespace web
