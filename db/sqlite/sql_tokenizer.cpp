// Tokenizer for Oracle SQL: literals, quoted names, comments, parameters.
#include "db/sqlite/sql_tokenizer.h"

#include <cctype>

#include "db/ascii_case.h"
#include "db/error.h"

namespace db::sqlite {

namespace {

// Bytes 0x80 and above start words, so UTF-8 letters stay inside identifiers instead of becoming
// symbols.
bool is_word_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool is_word_char(char c) {
  // '$' and '#' may continue a word but never start one.
  return is_word_start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$' || c == '#';
}
bool is_digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Length of the whitespace/comment run at i; throws on an open comment.
std::size_t skip_space(std::string_view sql, std::size_t i) {
  const std::size_t start = i;
  while (i < sql.size()) {
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const std::size_t end = sql.find("*/", i + 2);
      if (end == std::string_view::npos)
        throw Error(Error::Kind::Database, "ORA-01756: unterminated comment in SQL statement");
      i = end + 2;
    } else {
      break;
    }
  }
  // Returns the count skipped, not a position; tokenize treats any nonzero count as space before
  // the next token.
  return i - start;
}

// Reads a literal closed by `quote` where a doubled quote stands for one.
std::size_t read_quoted(std::string_view sql, std::size_t i, char quote, std::string& text) {
  // Steps past the opening quote. Returns the index just past the closing quote, with doubled
  // quotes collapsed into text: 'it''s' gives it's.
  ++i;
  while (true) {
    if (i >= sql.size()) {
      throw Error(Error::Kind::Database, quote == '\''
                                             ? "ORA-01756: quoted string not properly terminated"
                                             : "ORA-01740: missing double quote in identifier");
    }
    if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        text += quote;
        i += 2;
        continue;
      }
      return i + 1;
    }
    text += sql[i++];
  }
}

}  // namespace

std::vector<Token> tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  bool space = false;
  while (true) {
    const std::size_t skipped = skip_space(sql, i);
    if (skipped > 0) space = true;
    i += skipped;
    if (i >= sql.size()) break;
    Token t;
    t.space_before = space;
    t.offset = i;
    space = false;
    const char c = sql[i];
    std::size_t end = i + 1;
    if (is_word_start(c)) {
      while (end < sql.size() && is_word_char(sql[end])) ++end;
      t.kind = TokenKind::Word;
      // Upper-casing makes keyword and name comparisons case-blind; Quoted tokens keep their case.
      t.text = upper(sql.substr(i, end - i));
    } else if (is_digit(c) || (c == '.' && i + 1 < sql.size() && is_digit(sql[i + 1]))) {
      while (end < sql.size() && (is_digit(sql[end]) || sql[end] == '.')) ++end;
      // The exponent is taken only when a digit follows e and an optional sign; in "1e" the Number
      // ends at 1 and "e" starts a Word.
      if (end < sql.size() && (sql[end] == 'e' || sql[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < sql.size() && (sql[e] == '+' || sql[e] == '-')) ++e;
        if (e < sql.size() && is_digit(sql[e])) {
          end = e;
          while (end < sql.size() && is_digit(sql[end])) ++end;
        }
      }
      t.kind = TokenKind::Number;
      t.text = std::string(sql.substr(i, end - i));
    } else if (c == '\'') {
      t.kind = TokenKind::String;
      end = read_quoted(sql, i, '\'', t.text);
    } else if (c == '"') {
      t.kind = TokenKind::Quoted;
      end = read_quoted(sql, i, '"', t.text);
    } else if (c == ':' && i + 1 < sql.size() && is_word_start(sql[i + 1])) {
      while (end < sql.size() && is_word_char(sql[end])) ++end;
      t.kind = TokenKind::Param;
      t.text = upper(sql.substr(i + 1, end - i - 1));
    } else {
      t.kind = TokenKind::Symbol;
      // Two-character operators are tried first, so "a<=b" yields "<=" rather than "<" and "=".
      // "^=" is folded into "<>".
      static constexpr std::string_view two[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>", "^="};
      t.text = std::string(1, c);
      for (std::string_view op : two) {
        if (sql.substr(i, 2) == op) {
          t.text = std::string(op);
          end = i + 2;
          break;
        }
      }
      if (t.text == "^=") t.text = "<>";
    }
    // Counts source bytes, quotes included, which can differ from the text's size.
    t.length = end - i;
    tokens.push_back(std::move(t));
    i = end;
  }
  return tokens;
}

// Only an '&' Symbol followed by a Word with no space or comment between is replaced; everything
// else is copied verbatim from the source. Example: "x = &FILTER" with FILTER as "1=1" gives "x =
// 1=1", while "& name" stays as written. Lookup uses the upper-cased word.
std::string substitute_macros(std::string_view sql, const Macros& macros) {
  if (sql.find('&') == std::string_view::npos) return std::string(sql);
  const std::vector<Token> tokens = tokenize(sql);
  std::string out;
  std::size_t copied = 0;
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    const Token& amp = tokens[k];
    const Token& name = tokens[k + 1];
    if (!amp.is_symbol("&") || name.kind != TokenKind::Word || name.space_before) continue;
    out.append(sql.substr(copied, amp.offset - copied));
    auto it = macros.find(name.text);
    if (it != macros.end()) out += it->second;
    copied = name.offset + name.length;
    // Skips the name token so it is not examined again as a possible '&'.
    ++k;
  }
  out.append(sql.substr(copied));
  return out;
}

// The depth count keeps semicolons inside parentheses from splitting. Each statement runs from its
// first token's offset to its last token's end, so whitespace and comments around it drop and ";;"
// yields nothing.
std::vector<std::string> split_statements(std::string_view script) {
  std::vector<std::string> out;
  const std::vector<Token> tokens = tokenize(script);
  std::size_t start = 0;
  int depth = 0;
  auto flush = [&](std::size_t end) {
    if (end > start) {
      const Token& a = tokens[start];
      const Token& b = tokens[end - 1];
      out.emplace_back(script.substr(a.offset, b.offset + b.length - a.offset));
    }
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].is_symbol("(")) ++depth;
    if (tokens[i].is_symbol(")")) --depth;
    if (depth == 0 && tokens[i].is_symbol(";")) {
      flush(i);
      start = i + 1;
    }
  }
  // Emits a final statement that has no closing semicolon.
  flush(tokens.size());
  return out;
}

// Built tokens have no source offset; all but symbol() ask for a leading space, so emit writes
// "f(" rather than "f (".
Token word(std::string text) {
  Token t;
  t.kind = TokenKind::Word;
  t.text = std::move(text);
  t.space_before = true;
  return t;
}
Token symbol(std::string text) {
  Token t;
  t.kind = TokenKind::Symbol;
  t.text = std::move(text);
  return t;
}
Token string_literal(std::string text) {
  Token t;
  t.kind = TokenKind::String;
  t.text = std::move(text);
  t.space_before = true;
  return t;
}
Token quoted(std::string text) {
  Token t;
  t.kind = TokenKind::Quoted;
  t.text = std::move(text);
  t.space_before = true;
  return t;
}

Token raw(std::string text) {
  Token t;
  t.kind = TokenKind::Raw;
  t.text = std::move(text);
  t.space_before = true;
  return t;
}

void emit_token(const Token& t, std::string& out) {
  const bool wordish = t.kind != TokenKind::Symbol;
  if (!out.empty()) {
    const char last = out.back();
    const bool last_wordish = is_word_char(last) || last == '\'' || last == '"';
    // A '-' or '/' followed by '-' or '*' would open a comment.
    const bool comment =
        (last == '-' && t.text.front() == '-') || (last == '/' && t.text.front() == '*');
    // Example: a "-" Symbol after "-" is written "- -", not "--"; adjacent word-like tokens such
    // as a Word after a closing quote are separated too.
    if (t.space_before || (wordish && last_wordish) || comment) out += ' ';
  }
  switch (t.kind) {
    case TokenKind::Word:
    case TokenKind::Routine:
    case TokenKind::Raw:
    case TokenKind::Number:
    case TokenKind::Symbol:
      out += t.text;
      break;
    case TokenKind::Param:
      // Param text holds the name without its colon, so the colon is put back.
      out += ':' + t.text;
      break;
    case TokenKind::String:
    case TokenKind::Quoted: {
      // Doubling each quote reverses read_quoted, so it's is written back as 'it''s'.
      const char q = t.kind == TokenKind::String ? '\'' : '"';
      out += q;
      for (char c : t.text) {
        out += c;
        if (c == q) out += q;
      }
      out += q;
      break;
    }
  }
}

std::string emit(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) emit_token(t, out);
  return out;
}

}  // namespace db::sqlite
