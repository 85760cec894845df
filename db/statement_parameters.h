// The named parameters of a statement the server did not write itself (the
// query stored with a label template), so that a caller can bind them by
// name or by position as the statement spells them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db {

// Names of the statement's ":name" parameters in order of first appearance,
// as first written; a name repeated in another letter case counts once. A
// colon inside a literal, a quoted name or a comment is no parameter. Throws
// db::Error on an unterminated literal, quoted name or comment.
std::vector<std::string> statement_parameters(std::string_view sql);

}  // namespace db
