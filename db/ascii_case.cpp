// ASCII letter case.
#include "db/ascii_case.h"

namespace db {

// Copies the view and folds each byte; any byte outside a-z or A-Z, UTF-8 bytes included, stays as
// it is.
std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ascii_upper(c);
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ascii_lower(c);
  return r;
}

}  // namespace db
