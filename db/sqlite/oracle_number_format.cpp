// Oracle number format models for TO_CHAR and TO_NUMBER: '990D00',
// 'FM999G999G990D000', 'fm00000000', '999,990.0'... Digits come from the
// number's exact decimal text, rounded half away from zero; a number too wide
// for the model prints as '#' like Oracle.
#include <cctype>
#include <charconv>

#include "db/sqlite/oracle_common.h"

namespace db::sqlite {

namespace {

// Parsed number model. integer keeps digit positions and group characters in model order, so the
// formatter can place group characters between digits.
struct NumberFormat {
  enum class Sign { Default, LeadingS, TrailingS, TrailingMinus, Brackets };
  bool fill_mode = false;     // FM: no padding blanks
  bool text_minimum = false;  // TM: as without a format
  bool dollar = false;
  bool blank_zero = false;  // B
  std::string integer;      // '0', '9', 'G' (NLS group) or ',' (literal comma)
  bool has_point = false;
  char point = '.';      // resolved decimal character
  std::string fraction;  // '0' and '9'
  Sign sign = Sign::Default;

  // Only digit positions count, e.g. '999G990' has 6.
  int integer_positions() const {
    int n = 0;
    for (char c : integer) n += c == '0' || c == '9';
    return n;
  }
};

// Only s is upper-cased, so prefix must be given in upper case.
bool starts_with_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Reads a number format model; false when it is not one (a date format, or a
// model with elements this server does not implement).
bool parse_format(std::string_view f, const Nls& nls, NumberFormat& out) {
  NumberFormat r;
  if (starts_with_ci(f, "FM")) {
    r.fill_mode = true;
    f.remove_prefix(2);
  }
  // TM is accepted alone or as TM9 or TME; anything else after TM makes the model invalid.
  if (starts_with_ci(f, "TM")) {
    f.remove_prefix(2);
    if (!f.empty() && (f == "9" || starts_with_ci(f, "E")) && f.size() == 1) f.remove_prefix(1);
    if (!f.empty()) return false;
    r.text_minimum = true;
    out = r;
    return true;
  }
  // A leading S is only seen right at the start, after an optional FM.
  if (starts_with_ci(f, "S")) {
    r.sign = NumberFormat::Sign::LeadingS;
    f.remove_prefix(1);
  }
  bool digits_seen = false;
  while (!f.empty()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f.front())));
    if (c == '0' || c == '9') {
      (r.has_point ? r.fraction : r.integer) += c;
      digits_seen = true;
    } else if (c == 'G' || c == ',') {
      // Group characters after the decimal element, or a second decimal element, make the model
      // invalid.
      if (r.has_point) return false;
      r.integer += c;
    } else if (c == 'D' || c == '.') {
      if (r.has_point) return false;
      r.has_point = true;
      // D takes the session's decimal character, while '.' always stays a period.
      r.point = c == 'D' ? nls.decimal : '.';
    } else if (c == '$') {
      r.dollar = true;
    } else if (c == 'B') {
      r.blank_zero = true;
    } else if (f.size() == 1 && c == 'S' && r.sign == NumberFormat::Sign::Default) {
      r.sign = NumberFormat::Sign::TrailingS;
    } else if (f.size() == 2 && starts_with_ci(f, "MI") && r.sign == NumberFormat::Sign::Default) {
      r.sign = NumberFormat::Sign::TrailingMinus;
      f.remove_prefix(1);
    } else if (f.size() == 2 && starts_with_ci(f, "PR") && r.sign == NumberFormat::Sign::Default) {
      r.sign = NumberFormat::Sign::Brackets;
      f.remove_prefix(1);
    } else {
      return false;
    }
    f.remove_prefix(1);
  }
  // A model without any 0 or 9 is not a number model. This is how date formats such as 'DD/MM'
  // fail: a second D makes a second decimal element.
  if (!digits_seen) return false;
  out = r;
  return true;
}

// Wraps parse_format for callers that must fail with ORA-01481 instead of reporting false.
NumberFormat parse_format_or_throw(std::string_view f, const Nls& nls) {
  NumberFormat r;
  if (!parse_format(f, nls, r)) ora_error(1481, "invalid number format model");
  return r;
}

}  // namespace

// Default NLS is enough, because the settings change only which character a D resolves to, not
// whether the model parses.
bool is_number_format(std::string_view format) {
  NumberFormat ignored;
  return parse_format(format, Nls{}, ignored);
}

std::string number_text(const Decimal& d, const Nls& nls) {
  if (d.is_zero()) return "0";
  std::string r = d.negative ? "-" : "";
  // Here point is the number of digits before the decimal position. Digits "123" with point 45
  // print as "1,23E+44", with the exponent padded to two digits.
  if (d.point > 40 || d.point < -40) {
    // Oracle switches to scientific notation past 40 characters.
    r += d.digits.substr(0, 1);
    if (d.digits.size() > 1) r += nls.decimal + d.digits.substr(1);
    const int exponent = d.point - 1;
    r += exponent < 0 ? "E-" : "E+";
    const std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    r += (e.size() < 2 ? "0" : "") + e;
    return r;
  }
  // Oracle writes no zero before the decimal character: 0.5 is ",5".
  r += d.integer_digits();
  if (d.scale() > 0) r += nls.decimal + d.fraction_digits(d.scale());
  return r;
}

// Example '990D00' with 5.25: integer_positions is 3 and the width is 3+2+1+1 = 7. The digits "5"
// land in the last position, and the result is "   5,25" with the sign blank before the 5.
std::string format_number(const Decimal& value, std::string_view format, const Nls& nls) {
  const NumberFormat f = parse_format_or_throw(format, nls);
  if (f.text_minimum) return number_text(value, nls);
  Decimal d = value;
  d.round(static_cast<int>(f.fraction.size()));

  // Width Oracle reserves: every format position plus one for the sign (or
  // the sign elements' own width).
  std::size_t width =
      f.integer.size() + f.fraction.size() + (f.has_point ? 1 : 0) + (f.dollar ? 1 : 0);
  switch (f.sign) {
    case NumberFormat::Sign::Default:
    case NumberFormat::Sign::LeadingS:
    case NumberFormat::Sign::TrailingS:
    case NumberFormat::Sign::TrailingMinus:
      width += 1;
      break;
    case NumberFormat::Sign::Brackets:
      width += 2;
      break;
  }

  std::string digits = d.integer_digits();
  const int positions = f.integer_positions();
  // When the integer part rounds to zero and the model has no fraction, a single 0 is printed so
  // the result is not blank. TO_CHAR(0.4,'999') gives "   0".
  if (digits.empty() && f.fraction.empty() && positions > 0) digits = "0";
  // More integer digits than positions fills the whole width with '#': 1234 with '990' gives
  // "####".
  if (static_cast<int>(digits.size()) > positions) return std::string(width, '#');
  // B prints a zero as blanks of the full width, or as an empty string under FM.
  if (f.blank_zero && d.is_zero()) return f.fill_mode ? std::string() : std::string(width, ' ');

  // Integer part, left to right: a position prints a digit when the number
  // reaches it, or a zero from the first '0' of the model on; group
  // characters print only after a printed position.
  const std::size_t first_zero = f.integer.find('0');
  std::string pad, body;
  int position = 0;
  // first_digit is the position where the number's first digit goes. Positions before it print a
  // zero only from the model's first '0' on, and otherwise become padding.
  const int first_digit = positions - static_cast<int>(digits.size());
  for (std::size_t i = 0; i < f.integer.size(); ++i) {
    const char c = f.integer[i];
    if (c == '0' || c == '9') {
      if (position >= first_digit)
        body += digits[static_cast<std::size_t>(position - first_digit)];
      else if (first_zero != std::string::npos && i >= first_zero)
        body += '0';
      else
        pad += ' ';
      ++position;
    } else {
      // A group character before any printed digit becomes padding: '9G999' with 12 gives pad "
      // " and body "12".
      if (body.empty())
        pad += ' ';
      else
        body += c == 'G' ? nls.group : ',';
    }
  }
  if (f.has_point) {
    std::string fraction = d.fraction_digits(static_cast<int>(f.fraction.size()));
    if (f.fill_mode) {
      // FM drops trailing zeros held by '9' positions.
      std::size_t keep = fraction.size();
      while (keep > 0 && f.fraction[keep - 1] == '9' && fraction[keep - 1] == '0') --keep;
      fraction.resize(keep);
    }
    body += f.point + fraction;
  }
  // The dollar sign goes at the front of the body, so it follows the sign and any padding: "-$5".
  if (f.dollar) body.insert(body.begin(), '$');

  const bool negative = d.negative;
  std::string out;
  switch (f.sign) {
    case NumberFormat::Sign::Default:
      // Without an explicit sign element, a positive number keeps a blank in the sign's place
      // unless FM is set.
      out = pad + (negative ? "-" : f.fill_mode ? "" : " ") + body;
      break;
    case NumberFormat::Sign::LeadingS:
      out = pad + (negative ? "-" : "+") + body;
      break;
    case NumberFormat::Sign::TrailingS:
      out = pad + body + (negative ? "-" : "+");
      break;
    case NumberFormat::Sign::TrailingMinus:
      out = pad + body + (negative ? "-" : f.fill_mode ? "" : " ");
      break;
    case NumberFormat::Sign::Brackets:
      // PR wraps a negative number in angle brackets. A positive one gets a blank on each side to
      // keep the same width.
      out = negative ? pad + "<" + body + ">" : pad + (f.fill_mode ? body : " " + body + " ");
      break;
  }
  // FM removes the leading padding; trailing blanks from the sign position are left in place.
  if (f.fill_mode) {
    std::size_t lead = 0;
    while (lead < out.size() && out[lead] == ' ') ++lead;
    out.erase(0, lead);
  }
  return out;
}

namespace {

[[noreturn]] void invalid_number() {
  ora_error(1722, "invalid number");
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Digits with an optional decimal character and exponent, no sign.
Decimal parse_unsigned(std::string_view s, char decimal, bool allow_exponent) {
  Decimal d;
  bool point_seen = false, digit_seen = false;
  int fraction_count = 0;
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      d.digits += c;
      digit_seen = true;
      if (point_seen) ++fraction_count;
    } else if (c == decimal && !point_seen) {
      point_seen = true;
    } else {
      break;
    }
  }
  // Text with no digit at all, such as "" or ",", is ORA-01722.
  if (!digit_seen) invalid_number();
  int exponent = 0;
  if (i < s.size()) {
    if (!allow_exponent || (s[i] != 'e' && s[i] != 'E')) invalid_number();
    std::string_view e = s.substr(i + 1);
    // from_chars does not take a leading '+', so it is removed first.
    if (!e.empty() && e.front() == '+') e.remove_prefix(1);
    const auto res = std::from_chars(e.data(), e.data() + e.size(), exponent);
    if (e.empty() || res.ec != std::errc() || res.ptr != e.data() + e.size()) invalid_number();
  }
  // point counts the digits before the decimal position, shifted by the exponent.
  d.point = static_cast<int>(d.digits.size()) - fraction_count + exponent;
  d.normalize();
  return d;
}

}  // namespace

// Unformatted conversion: blanks around the text and one leading sign are allowed, and the decimal
// character is the session's.
Value parse_number(std::string_view text, const Nls& nls) {
  std::string_view s = trim_blanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  Decimal d = parse_unsigned(s, nls.decimal, true);
  // A negative zero is stored as plain zero.
  d.negative = negative && !d.is_zero();
  return d.to_value();
}

// The sign is taken from where the model puts it: angle brackets for PR, the end for MI or
// trailing S, and otherwise the front.
Value parse_number(std::string_view text, std::string_view format, const Nls& nls) {
  const NumberFormat f = parse_format_or_throw(format, nls);
  if (f.text_minimum) return parse_number(text, nls);
  std::string_view s = trim_blanks(text);
  bool negative = false;
  if (f.sign == NumberFormat::Sign::Brackets && s.size() >= 2 && s.front() == '<' &&
      s.back() == '>') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  } else if ((f.sign == NumberFormat::Sign::TrailingMinus ||
              f.sign == NumberFormat::Sign::TrailingS) &&
             !s.empty() && (s.back() == '-' || s.back() == '+')) {
    negative = s.back() == '-';
    s.remove_suffix(1);
  } else if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (f.dollar && !s.empty() && s.front() == '$') s.remove_prefix(1);
  // Group characters are allowed in the integer part only.
  const std::size_t point_at = f.has_point ? s.find(f.point) : std::string_view::npos;
  std::string cleaned;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool group = s[i] == ',' || s[i] == nls.group;
    if (group && i < point_at && s[i] != f.point && !cleaned.empty()) continue;
    cleaned += s[i];
  }
  // Without a decimal element the decimal character is '\0', so any decimal character in the text
  // is invalid.
  Decimal d = parse_unsigned(cleaned, f.has_point ? f.point : '\0', false);
  // The text may not have more integer or fraction digits than the model has positions.
  if (static_cast<int>(d.integer_digits().size()) > f.integer_positions() ||
      d.scale() > static_cast<int>(f.fraction.size()))
    invalid_number();
  d.negative = negative && !d.is_zero();
  return d.to_value();
}

}  // namespace db::sqlite
