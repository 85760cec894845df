// Oracle's text functions over UTF-8: SUBSTR, INSTR, LPAD/RPAD, TRIM, REPLACE,
// case mapping and the REGEXP_ family. Positions count characters, and a
// result that would be '' is NULL, as Oracle has no empty string.

// GCC 12 warns falsely inside <regex> (a std::function member of the compiled
// automaton) when optimizing; the code it points at is the standard library's.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <regex>

#include "db/sqlite/oracle_common.h"

namespace db::sqlite {

namespace {

// Turns an empty result into NULL, because Oracle has no empty string. substr, trim_chars, replace
// and the REGEXP_ functions pass every result through here, so replace('aa','aa',NULL) gives NULL
// and not ''.
Value text_or_null(std::string s) {
  return s.empty() ? Value() : Value(std::move(s));
}

// Treats NULL and '' alike as a missing argument. A present value that is not text does not count
// as empty.
bool is_empty(const Value& v) {
  return v.is_null() || (v.is_text() && v.text().empty());
}

// Truncates toward zero and clamps to ±2e9, so the long arithmetic on positions and lengths below
// cannot overflow: 2.9 gives 2, -1.5 gives -1, 1e12 gives 2000000000. NaN fails the d < 0 test and
// so becomes +2000000000.
long whole(double d) {
  if (!std::isfinite(d) || std::fabs(d) > 2e9) return d < 0 ? -2000000000L : 2000000000L;
  return static_cast<long>(std::trunc(d));
}

// Latin-1 letters in UTF-8 (C3 80-9E upper, C3 A0-BE lower), which covers
// Portuguese: Ç, Ã, É...; other bytes map as ASCII or stay.
std::string map_case(std::string_view s, bool to_upper) {
  // Works on a byte copy. Every mapping swaps one byte for another, so the result has the same
  // byte length as the input.
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      out[i] = static_cast<char>(to_upper ? std::toupper(c) : std::tolower(c));
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // n is the second byte of a two-byte sequence that starts with C3.
      const unsigned char n = static_cast<unsigned char>(out[i + 1]);
      // Lower-case letters C3 A0-BE move down by 0x20 to their capitals, for example ã (C3 A3)
      // becomes Ã (C3 83). C3 B7 and C3 97 are skipped because they are the division and
      // multiplication signs, which have no case partner.
      if (to_upper && n >= 0xA0 && n <= 0xBE && n != 0xB7) out[i + 1] = static_cast<char>(n - 0x20);
      if (!to_upper && n >= 0x80 && n <= 0x9E && n != 0x97)
        out[i + 1] = static_cast<char>(n + 0x20);
      // Skips the second byte, so it is never read again as the start of a character.
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string upper(std::string_view s) {
  return map_case(s, true);
}
std::string lower(std::string_view s) {
  return map_case(s, false);
}

// Walks whole UTF-8 characters. Any non-ASCII character counts as a letter, so accented letters
// continue a word. Any other character ends the word: 'silva-pereira' becomes 'Silva-Pereira'.
std::string initcap(std::string_view s) {
  std::string out;
  bool word_start = true;
  for (std::string_view ch : utf8_split(s)) {
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    const bool letter_or_digit = c >= 0x80 || std::isalnum(c);
    out += letter_or_digit ? (word_start ? upper(ch) : lower(ch)) : std::string(ch);
    word_start = !letter_or_digit;
  }
  return out;
}

std::size_t char_length(std::string_view s) {
  return utf8_length(s);
}

// Counts in characters and maps them to byte offsets only at the end. Example
// substr('abcdef',-3,2): n=6, pos=-3 becomes 6-3+1=4, count=3 is cut to 2, giving 'de'.
Value substr(const Value& s, double position, const double* length) {
  if (is_empty(s)) return Value();
  const std::string& text = s.text();
  const long n = static_cast<long>(utf8_length(text));
  long pos = whole(position);
  // Oracle reads position 0 as 1.
  if (pos == 0) pos = 1;
  if (pos < 0) pos = n + pos + 1;
  // A start before the first character or after the last gives NULL. For substr('abc',-5), pos
  // becomes -1.
  if (pos < 1 || pos > n) return Value();
  long count = n - pos + 1;
  if (length) {
    const long wanted = whole(*length);
    // A zero or negative length gives NULL, not ''.
    if (wanted < 1) return Value();
    count = std::min(count, wanted);
  }
  const std::size_t begin = utf8_offset(text, static_cast<std::size_t>(pos - 1));
  const std::size_t end = utf8_offset(text, static_cast<std::size_t>(pos - 1 + count));
  return text_or_null(text.substr(begin, end - begin));
}

// Returns the 1-based character position of the occ-th match, or 0 when there is none. Empty
// inputs give NULL. An occurrence below 1 raises ORA-01428 before the position is looked at.
Value instr(const Value& s, const Value& sub, double position, double occurrence) {
  if (is_empty(s) || is_empty(sub)) return Value();
  const long occ = whole(occurrence);
  if (occ < 1) ora_error(1428, "argument '" + std::to_string(occ) + "' is out of range");
  const long pos = whole(position);
  // Position 0 never matches.
  if (pos == 0) return Value(std::int64_t{0});
  const std::string& text = s.text();
  const std::string& needle = sub.text();
  const long n = static_cast<long>(utf8_length(text));
  std::size_t found = std::string::npos;
  long seen = 0;
  if (pos > 0) {
    if (pos > n) return Value(std::int64_t{0});
    // Each later search starts one byte after the last match, so matches may overlap:
    // instr('aaa','aa',1,2) finds byte 0, then byte 1, and gives 2.
    std::size_t from = utf8_offset(text, static_cast<std::size_t>(pos - 1));
    while ((found = text.find(needle, from)) != std::string::npos && ++seen < occ) from = found + 1;
  } else {
    // Backwards from the pos-th character from the end; matches may overlap.
    if (n + pos < 0) return Value(std::int64_t{0});
    // from is the byte offset of the character at index n+pos, and rfind accepts a match that
    // starts at or before it. For 'abcabc','b',-1 that is offset 5, the match is at 4 and the
    // result is 5. For -3 it is offset 3, the match is at 1 and the result is 2.
    std::size_t from = utf8_offset(text, static_cast<std::size_t>(n + pos));
    while ((found = text.rfind(needle, from)) != std::string::npos && ++seen < occ) {
      // A match at byte 0 cannot step back any further, because found - 1 would wrap around. A
      // further occurrence therefore does not exist.
      if (found == 0) {
        found = std::string::npos;
        break;
      }
      from = found - 1;
    }
  }
  if (found == std::string::npos) return Value(std::int64_t{0});
  // Turns the byte offset into a character count: in 'ação/1' the '/' is at byte 6, after 4
  // characters, so the result is 5.
  return Value(static_cast<std::int64_t>(utf8_length(std::string_view(text).substr(0, found)) + 1));
}

// Serves both LPAD and RPAD through `left`. Text at least as long as the target is cut from its
// start whichever side pads. The target is capped at kMaxVarchar.
Value lpad(const Value& s, double length, const Value& pad, bool left) {
  if (is_empty(s) || is_empty(pad)) return Value();
  long n = whole(length);
  if (n < 1) return Value();
  n = std::min(n, static_cast<long>(kMaxVarchar));
  const std::string& text = s.text();
  const std::size_t have = utf8_length(text);
  if (have >= static_cast<std::size_t>(n))
    return Value(text.substr(0, utf8_offset(text, static_cast<std::size_t>(n))));
  // Repeats the pad one character at a time. lpad('ab',6,'xy') needs 4 characters, x y x y, which
  // gives 'xyxyab'.
  const std::vector<std::string_view> fill = utf8_split(pad.text());
  std::string padding;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n) - have; ++i)
    padding += fill[i % fill.size()];
  return Value(left ? padding + text : text + padding);
}

// Removes, from the chosen ends, every character found anywhere in the set, comparing whole UTF-8
// characters. ltrim('xxyxz','xy') gives 'z', and a string made only of set characters gives NULL.
Value trim_chars(const Value& s, const Value& chars, bool leading, bool trailing) {
  if (is_empty(s) || is_empty(chars)) return Value();
  const std::vector<std::string_view> set = utf8_split(chars.text());
  const std::vector<std::string_view> text = utf8_split(s.text());
  auto in_set = [&](std::string_view c) {
    for (std::string_view x : set)
      if (x == c) return true;
    return false;
  };
  std::size_t begin = 0, end = text.size();
  if (leading)
    while (begin < end && in_set(text[begin])) ++begin;
  if (trailing)
    while (end > begin && in_set(text[end - 1])) --end;
  std::string out;
  for (std::size_t i = begin; i < end; ++i) out += text[i];
  return text_or_null(std::move(out));
}

// Scans left to right without overlap, resuming after each replaced match. A NULL search returns s
// unchanged. A NULL or '' replacement deletes the matches: 'a-b-c' becomes 'abc'.
Value replace(const Value& s, const Value& search, const Value& replacement) {
  if (is_empty(s)) return Value();
  if (is_empty(search)) return s;
  const std::string& text = s.text();
  const std::string& from = search.text();
  const std::string to = is_empty(replacement) ? std::string() : replacement.text();
  std::string out;
  std::size_t at = 0, found;
  while ((found = text.find(from, at)) != std::string::npos) {
    out.append(text, at, found - at);
    out += to;
    at = found + from.size();
  }
  out.append(text, at);
  return text_or_null(std::move(out));
}

namespace {

// Compiled expressions by flags and pattern; the plant uses a handful.
const std::regex& compiled(std::string_view pattern, std::string_view flags) {
  // Flags apply in order, so a later 'c' cancels an earlier 'i'. Any other letter raises
  // ORA-01760.
  auto options = std::regex::ECMAScript;
  for (char f : flags) {
    if (f == 'i')
      options |= std::regex::icase;
    else if (f == 'c')
      options &= ~std::regex::icase;
    else if (f == 'm')
      options |= std::regex::multiline;
    else
      ora_error(1760,
                "illegal argument for function (match parameter '" + std::string(flags) + "')");
  }
  // Each thread keeps its own cache, keyed by pattern text and option bits, so there is no
  // locking.
  thread_local std::map<std::pair<std::string, int>, std::unique_ptr<std::regex>> cache;
  const auto key = std::make_pair(std::string(pattern), static_cast<int>(options));
  if (auto it = cache.find(key); it != cache.end()) return *it->second;
  // At 64 entries the whole cache is dropped instead of evicting one entry.
  if (cache.size() >= 64) cache.clear();
  try {
    // The pattern is compiled before it is inserted, so a pattern that throws leaves no entry
    // behind.
    auto re = std::make_unique<std::regex>(key.first, options);
    return *cache.emplace(key, std::move(re)).first->second;
  } catch (const std::regex_error& e) {
    // Translates std::regex_error codes into Oracle error numbers. An unbalanced '(' gives
    // ORA-12725, as the tests expect.
    switch (e.code()) {
      case std::regex_constants::error_paren:
        ora_error(12725, "unmatched parentheses in regular expression");
      case std::regex_constants::error_brack:
        ora_error(12726, "unmatched bracket in regular expression");
      case std::regex_constants::error_range:
        ora_error(12728, "invalid range in regular expression");
      default:
        ora_error(12722, "regular expression internal error: " + std::string(e.what()));
    }
  }
}

// regexp_replace passes 0 as the smallest occurrence, because 0 there means every match.
// regexp_substr passes 1.
void check_position(int position, int occurrence, int smallest_occurrence) {
  if (position < 1) ora_error(1428, "argument '" + std::to_string(position) + "' is out of range");
  if (occurrence < smallest_occurrence)
    ora_error(1428, "argument '" + std::to_string(occurrence) + "' is out of range");
}

// Visits the matches from the character `position` on; the visitor returns false to stop.
template <typename Visit>
void each_match(const std::string& text, const std::regex& re, int position, Visit visit) {
  // start is the byte offset of the position-th character.
  const std::size_t start = utf8_offset(text, static_cast<std::size_t>(position - 1));
  // A start past the end yields no matches. Position 1 on empty text is still searched, because an
  // empty pattern can match there.
  if (start >= text.size() && position > 1) return;
  // With match_prev_avail, ^ and \b judge the start by the character before it instead of treating
  // the start as the beginning of the text.
  const auto flags =
      start > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
  for (std::sregex_iterator it(text.begin() + static_cast<long>(start), text.end(), re, flags), end;
       it != end; ++it)
    if (!visit(*it)) return;
}

}  // namespace

// Counts matches from `position` and takes capture `group` of the occurrence-th one; group 0 is
// the whole match. A group number beyond the pattern's groups, or too few matches, leaves NULL. An
// unmatched group gives '', which also becomes NULL.
Value regexp_substr(const Value& s, std::string_view pattern, int position, int occurrence,
                    std::string_view flags, int group) {
  check_position(position, occurrence, 1);
  // The argument checks run first, so a bad position raises an error even for NULL input.
  if (is_empty(s) || pattern.empty()) return Value();
  const std::regex& re = compiled(pattern, flags);
  if (group < 0 || group > static_cast<int>(re.mark_count())) return Value();
  Value result;
  int seen = 0;
  each_match(s.text(), re, position, [&](const std::smatch& m) {
    if (++seen < occurrence) return true;
    result = text_or_null(m[group].str());
    return false;
  });
  return result;
}

// copied marks how much of the text has already gone to out. Example: 'a1b22c','[0-9]+','#',1,2
// skips '1', replaces '22' and gives 'a1b#c'.
Value regexp_replace(const Value& s, std::string_view pattern, const Value& replacement,
                     int position, int occurrence, std::string_view flags) {
  check_position(position, occurrence, 0);
  if (is_empty(s)) return Value();
  if (pattern.empty()) return s;
  const std::regex& re = compiled(pattern, flags);
  const std::string& text = s.text();
  const std::string with = is_empty(replacement) ? std::string() : replacement.text();
  std::string out;
  std::size_t copied = 0;
  int seen = 0;
  each_match(text, re, position, [&](const std::smatch& m) {
    ++seen;
    // Skipped matches are not copied here; the next append or the final tail carries their text.
    if (occurrence != 0 && seen != occurrence) return true;
    const auto at = static_cast<std::size_t>(m[0].first - text.begin());
    out.append(text, copied, at - copied);
    // Oracle writes back-references as \1 to \9.
    for (std::size_t i = 0; i < with.size(); ++i) {
      // A backslash followed by a digit inserts that capture. A group number above the pattern's
      // groups inserts nothing. Any other backslash is copied as it is: '[\1]' with (b) gives
      // '[b]'.
      if (with[i] == '\\' && i + 1 < with.size() &&
          std::isdigit(static_cast<unsigned char>(with[i + 1]))) {
        const int g = with[++i] - '0';
        if (g <= static_cast<int>(m.size()) - 1) out += m[g].str();
      } else {
        out += with[i];
      }
    }
    // Moves past the replaced match.
    copied = at + static_cast<std::size_t>(m.length(0));
    // Continues only when replacing every match; after the one chosen occurrence it stops.
    return occurrence == 0;
  });
  out.append(text, copied);
  return text_or_null(std::move(out));
}

// Searches anywhere in the text unless the pattern is anchored. The tests read the result as 1 or
// 0.
bool regexp_like(std::string_view s, std::string_view pattern, std::string_view flags) {
  const std::string text(s);
  return std::regex_search(text, compiled(pattern, flags));
}

}  // namespace db::sqlite
