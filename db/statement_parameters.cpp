// Parameter names of a statement, read with the dialect tokenizer so that a
// colon in a literal or a comment never counts.
#include "db/statement_parameters.h"

#include <set>

#include "db/ascii_case.h"
#include "db/sqlite/sql_tokenizer.h"

namespace db {

std::vector<std::string> statement_parameters(std::string_view sql) {
  std::vector<std::string> names;
  std::set<std::string, CaseInsensitiveLess> seen;
  for (const sqlite::Token& token : sqlite::tokenize(sql)) {
    if (token.kind != sqlite::TokenKind::Param || !seen.insert(token.text).second) continue;
    // The source's spelling, without the colon: the token holds it folded.
    names.emplace_back(sql.substr(token.offset + 1, token.length - 1));
  }
  return names;
}

}  // namespace db
