// Letter case of identifiers, aliases, header words and member names, folded
// the way the database folds unquoted names: ASCII letters only, every other
// byte (UTF-8 text) kept as it is. The one case folding of the server.
#pragma once

#include <string>
#include <string_view>

namespace db {

constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Equal but for the letter case of ASCII letters.
constexpr bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// Orders names regardless of ASCII letter case (parameters, aliases, query
// members are looked up this way).
struct CaseInsensitiveLess {
  constexpr bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto x = static_cast<unsigned char>(ascii_upper(a[i]));
      const auto y = static_cast<unsigned char>(ascii_upper(b[i]));
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
  using is_transparent = void;
};

}  // namespace db
