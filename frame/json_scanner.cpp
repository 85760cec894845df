// Quick JSON scanner for table documents.
#include "frame/json_scanner.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "frame/utf8.h"

namespace frame {

namespace {

using Sax = nlohmann::json_sax<nlohmann::ordered_json>;

// Reads the text left to right with i_ as the cursor and reports each event to the handler as soon
// as it is read. text_ holds the last string or key and is reused.
class Scanner {
 public:
  Scanner(std::string_view text, Sax& sax) : s_(text), sax_(sax) {}

  bool run() {
    // What may come next: a value, an object key, or what follows a value.
    enum class Expect { Value, KeyOrEnd, Key, Colon, CommaOrEnd, ValueOrEnd };
    Expect expect = Expect::Value;
    // The top of this stack decides which closer is legal and whether a comma leads to a key or a
    // value.
    std::vector<char> open;  // '{' or '[' of each open container
    bool done = false;
    // Called only once the closer matches the top; done becomes true when the outermost container
    // closes.
    const auto close = [&] {
      ++i_;
      if (!(open.back() == '{' ? sax_.end_object() : sax_.end_array())) return false;
      open.pop_back();
      done = open.empty();
      expect = Expect::CommaOrEnd;
      return true;
    };
    while (true) {
      skip_space();
      // Success needs one finished value and nothing open, so empty text or "[1" returns false.
      if (i_ == s_.size()) return done && open.empty();
      // Anything but blanks after the root value fails, as in "[] []".
      if (done) return false;  // text after the one value
      const char c = s_[i_];
      switch (expect) {
        case Expect::Colon:
          if (c != ':') return false;
          ++i_;
          expect = Expect::Value;
          continue;
        case Expect::CommaOrEnd:
          if (c == ',') {
            ++i_;
            // After a comma a key or value is required, not a closer, so "[1,]" and "{"a":1,}"
            // fail.
            expect = open.back() == '{' ? Expect::Key : Expect::Value;
            continue;
          }
          // A closer of the wrong kind, as in {"a":1], fails.
          if (c != (open.back() == '{' ? '}' : ']') || !close()) return false;
          continue;
        case Expect::KeyOrEnd:
        case Expect::Key:
          if (c == '}' && expect == Expect::KeyOrEnd) {
            if (!close()) return false;
            continue;
          }
          // Keys must be strings: "{1:2}" fails here.
          if (c != '"' || !read_string()) return false;
          if (!sax_.key(text_)) return false;
          expect = Expect::Colon;
          continue;
        case Expect::ValueOrEnd:
          if (c == ']') {
            if (!close()) return false;
            continue;
          }
          [[fallthrough]];
        case Expect::Value:
          break;
      }
      // A value.
      if (c == '{') {
        ++i_;
        // The member count is unknown before the members are read, so -1 is passed.
        if (!sax_.start_object(static_cast<std::size_t>(-1))) return false;
        open.push_back('{');
        expect = Expect::KeyOrEnd;
        continue;
      }
      if (c == '[') {
        ++i_;
        if (!sax_.start_array(static_cast<std::size_t>(-1))) return false;
        open.push_back('[');
        expect = Expect::ValueOrEnd;
        continue;
      }
      if (!scalar(c)) return false;
      // A scalar root such as "42" is the whole document.
      if (open.empty()) done = true;
      expect = Expect::CommaOrEnd;
    }
  }

 private:
  void skip_space() {
    // Only JSON's four blank characters are skipped. A byte-order mark is not, so text starting
    // with one fails.
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
      ++i_;
  }

  bool literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off word such as "tru" simply mismatches.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  bool scalar(char c) {
    if (c == '"') return read_string() && sax_.string(text_);
    if (c == 't') return literal("true") && sax_.boolean(true);
    if (c == 'f') return literal("false") && sax_.boolean(false);
    if (c == 'n') return literal("null") && sax_.null();
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    return false;
  }

  // The string at i_ (its opening quote) into text_; false on \u escapes,
  // control characters, text that is not UTF-8, or a missing closing quote.
  bool read_string() {
    text_.clear();
    // run marks the start of a stretch without escapes, which is appended to text_ in one piece.
    std::size_t run = ++i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        text_.append(s_, run, i_ - run);
        ++i_;
        return true;
      }
      // Raw control characters may not appear inside JSON strings.
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t n = utf8_sequence_length(s_, i_);
        if (n == 0) return false;
        i_ += n;
        continue;
      }
      if (c != '\\') {
        ++i_;
        continue;
      }
      text_.append(s_, run, i_ - run);
      if (++i_ == s_.size()) return false;
      switch (s_[i_]) {
        case '"':
          text_ += '"';
          break;
        case '\\':
          text_ += '\\';
          break;
        case '/':
          text_ += '/';
          break;
        case 'b':
          text_ += '\b';
          break;
        case 'f':
          text_ += '\f';
          break;
        case 'n':
          text_ += '\n';
          break;
        case 'r':
          text_ += '\r';
          break;
        case 't':
          text_ += '\t';
          break;
        default:
          return false;  // \u and anything else: the library's
      }
      // The next plain stretch starts after the escape's second character.
      run = ++i_;
    }
    return false;
  }

  // JSON number grammar; integers as the library reports them (negative:
  // signed, otherwise unsigned), fractions and exponents as doubles.
  bool number() {
    const std::size_t start = i_;
    const auto digit = [&] { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; };
    if (s_[i_] == '-') ++i_;
    if (!digit()) return false;
    // A leading zero stands alone: in "[01]" the number ends after the 0, and the 1 then fails as
    // the next token.
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (digit()) ++i_;
    }
    bool integral = true;
    if (i_ < s_.size() && s_[i_] == '.') {
      integral = false;
      ++i_;
      // A fraction needs digits on both sides of the point. "1." fails here, and ".5" never
      // reaches number().
      if (!digit()) return false;
      while (digit()) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      integral = false;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      // An exponent needs at least one digit, so "1e" fails.
      if (!digit()) return false;
      while (digit()) ++i_;
    }
    const char* first = s_.data() + start;
    const char* last = s_.data() + i_;
    if (integral) {
      if (*first == '-') {
        std::int64_t v = 0;
        const auto r = std::from_chars(first, last, v);
        // from_chars fails on values outside int64, such as -9223372036854775809, and the scanner
        // gives up.
        return r.ec == std::errc() && r.ptr == last && sax_.number_integer(v);
      }
      std::uint64_t v = 0;
      const auto r = std::from_chars(first, last, v);
      // Non-negative integers are read as uint64, so 18446744073709551615 is read and one more
      // than that is not.
      return r.ec == std::errc() && r.ptr == last && sax_.number_unsigned(v);
    }
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    // A value too large for a double, such as 1e999, fails here.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return false;
    // The handler gets the number's text as written, along with its value.
    const std::string token(first, last);
    return sax_.number_float(v, token);
  }

  std::string_view s_;
  Sax& sax_;
  std::size_t i_ = 0;
  std::string text_;
};

}  // namespace

bool scan_json(std::string_view text, nlohmann::json_sax<nlohmann::ordered_json>& sax) {
  return Scanner(text, sax).run();
}

}  // namespace frame
