// Tokenizer for the Oracle SQL the service modules send. It respects string
// literals, quoted identifiers and comments, so that the dialect layer only
// ever rewrites real SQL words and never text inside a literal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace db::sqlite {

enum class TokenKind {
  Word,     // identifier or keyword; text held in upper case
  Quoted,   // "quoted identifier"; text without the quotes, case kept
  String,   // 'literal'; text without the quotes, '' undoubled
  Number,   // 12, 1.5, 1e3
  Param,    // :name; text is the name in upper case
  Symbol,   // operators and punctuation: ( ) , ; . || <= >= <> != and single characters
  Routine,  // schema-qualified procedure or function name (made by the dialect layer)
  Raw,      // SQLite text made by the dialect layer, written as it is
};

struct Token {
  TokenKind kind = TokenKind::Symbol;
  std::string text;
  bool space_before = false;  // whitespace or a comment preceded it in the source
  std::size_t offset = 0;     // byte offset in the source text
  std::size_t length = 0;     // byte length in the source text

  bool is(std::string_view word) const { return kind == TokenKind::Word && text == word; }
  bool is_symbol(std::string_view s) const { return kind == TokenKind::Symbol && text == s; }
};

// Splits SQL text into tokens, dropping comments and whitespace. Throws
// db::Error on an unterminated literal, quoted name or comment.
std::vector<Token> tokenize(std::string_view sql);

// Replaces every &name outside literals and comments by the macro's text
// (an undefined macro expands to nothing, as the plant's queries expect).
std::string substitute_macros(std::string_view sql, const Macros& macros);

// Splits a script into its statements at top-level semicolons (source text
// of each, trimmed; empty statements dropped).
std::vector<std::string> split_statements(std::string_view script);

// Writes tokens back as SQLite text; words are written in upper case, so
// result column names come out the Oracle way.
std::string emit(const std::vector<Token>& tokens);
void emit_token(const Token& token, std::string& out);

// Shorthands for synthetic tokens made by the rewrites.
Token word(std::string text);
Token symbol(std::string text);
Token string_literal(std::string text);
Token quoted(std::string text);
Token raw(std::string text);

}  // namespace db::sqlite
