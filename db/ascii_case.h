// Letter case of identifiers, aliases and member names, folded the way the
// database folds unquoted names: ASCII letters only, every other byte (UTF-8
// text) kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace db {

std::string upper(std::string_view s);
std::string lower(std::string_view s);

}  // namespace db
