// Oracle-to-SQLite translation: word-level rules, anonymous blocks, SET ROLE.
#include "db/sqlite/oracle_dialect.h"

#include <cctype>

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/sqlite/dialect_tree.h"
#include "db/sqlite/sql_tokenizer.h"

namespace db::sqlite {

namespace {

// Raises the error kind used for Oracle constructs this layer does not translate; the message
// names the construct.
[[noreturn]] void unsupported(const std::string& what) {
  throw Error(Error::Kind::Unsupported, "Not supported by the test plant database: " + what);
}

// A plain word or a double-quoted name can each be a part of a dotted name.
bool is_name(const Token& t) {
  return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted;
}

// Oracle DATE values are Julian day numbers; SYSDATE has whole seconds.
constexpr const char* kSysdate =
    "(CAST(JULIANDAY('now','localtime')*86400+0.5 AS INTEGER)/86400.0)";
// Unlike the SYSDATE text, this is not rounded, so the fraction of a second is kept.
constexpr const char* kSystimestamp = "JULIANDAY('now','localtime')";

// Wraps text as an SQL string literal, doubling each quote: it's becomes 'it''s'.
std::string sql_quote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Word-level rules: schema-qualified names, sequences, SYSDATE, USER, '',
// date literals, MINUS.
std::vector<Token> rewrite_words(const std::vector<Token>& in, const Catalog& catalog,
                                 std::string_view user) {
  std::vector<Token> out;
  out.reserve(in.size());
  // Each NEXTVAL of a sequence is numbered within the statement, so that the
  // driver can give every place of one row the same value (see ORACLE_NEXTVAL).
  std::map<std::string, int> nextval_places;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Token& t = in[i];
    const bool after_dot = i > 0 && in[i - 1].is_symbol(".");
    const bool before_dot = i + 1 < in.size() && in[i + 1].is_symbol(".");
    const bool before_paren = i + 1 < in.size() && in[i + 1].is_symbol("(");
    // A dotted name starts here only when this word does not itself follow a dot and names a known
    // schema, so table.column is left alone.
    if (t.kind == TokenKind::Word && !after_dot && before_dot && i + 2 < in.size() &&
        is_name(in[i + 2]) && catalog.is_schema(t.text)) {
      std::vector<const Token*> parts{&t};
      std::size_t j = i;
      // Collects the whole chain: schema.package.routine gives three parts, and j ends on the last
      // part.
      while (j + 2 < in.size() && in[j + 1].is_symbol(".") && is_name(in[j + 2])) {
        parts.push_back(&in[j + 2]);
        j += 2;
      }
      // The lower-case schema.name pair keys both sequences and routines.
      const std::string object = lower(parts[0]->text) + "." + lower(parts[1]->text);
      Token first;
      // For schema.seq.NEXTVAL, each NEXTVAL of one sequence gets its own place number (1, 2, ...)
      // within this statement. CURRVAL takes no number.
      if (parts.size() == 3 && (parts[2]->is("NEXTVAL") || parts[2]->is("CURRVAL"))) {
        if (parts[2]->is("NEXTVAL"))
          first = raw("ORACLE_NEXTVAL(" + sql_quote(object) + ", " +
                      std::to_string(++nextval_places[object]) + ")");
        else
          first = raw("ORACLE_CURRVAL(" + sql_quote(object) + ")");
        // The NEXTVAL or CURRVAL word is consumed, so the loop below emits nothing after the call.
        parts.resize(2);
      } else if (j + 1 < in.size() && in[j + 1].is_symbol("(") &&
                 (parts.size() > 2 || catalog.routines.count(object) > 0)) {
        // schema.package.name( is a call; schema.name( only when a routine
        // has that name (CREATE TABLE schema.name (...) and INSERT INTO
        // schema.name (...) name tables).
        std::string name = object;
        for (std::size_t k = 2; k < parts.size(); ++k) {
          name += '.';
          name += lower(parts[k]->text);
        }
        // Emitted as one Routine token holding the full lower-case name. Setting i = j leaves the
        // ( for the next pass.
        first.kind = TokenKind::Routine;
        first.text = name;
        first.space_before = t.space_before;
        out.push_back(first);
        i = j;
        continue;
      } else {
        // A table or view: schema and object become one token from quoted(). Further parts, such
        // as a column, follow after dots.
        first = quoted(object);
      }
      first.space_before = t.space_before;
      out.push_back(first);
      for (std::size_t k = 2; k < parts.size(); ++k) {
        out.push_back(symbol("."));
        Token p = *parts[k];
        p.space_before = false;
        out.push_back(p);
      }
      i = j;
      continue;
    }
    Token r = t;
    if (t.kind == TokenKind::String && t.text.empty()) {
      r = word("NULL");  // Oracle's empty string is NULL
    } else if (t.kind == TokenKind::Word && !after_dot && !before_dot) {
      if (t.text == "SYSDATE" || t.text == "CURRENT_DATE") {
        // SYSDATE is rounded to whole seconds: the day number times 86400, plus 0.5, is cast to an
        // integer.
        r = raw(kSysdate);
      } else if (t.text == "SYSTIMESTAMP" || t.text == "CURRENT_TIMESTAMP") {
        r = raw(kSystimestamp);
      } else if (t.text == "USER" && !before_paren) {
        r = string_literal(std::string(user));
      } else if ((t.text == "DATE" || t.text == "TIMESTAMP") && i + 1 < in.size() &&
                 in[i + 1].kind == TokenKind::String) {
        // DATE '2024-03-05' becomes JULIANDAY('2024-03-05'), and ++i consumes the literal so it is
        // not emitted again.
        r = raw("JULIANDAY(" + sql_quote(in[i + 1].text) + ")");
        ++i;
      } else if (t.text == "MINUS") {
        r = word("EXCEPT");
      } else if (t.text == "FOR" && i + 1 < in.size() && in[i + 1].is("UPDATE")) {
        // Row locks: a transaction here already holds the database's write
        // lock from its start (BEGIN IMMEDIATE), so the rows it reads stay
        // its own until it ends. Only the plain form and NOWAIT are taken.
        ++i;
        // FOR UPDATE and an optional NOWAIT are dropped; the continue below also skips emitting
        // FOR.
        if (i + 1 < in.size() && in[i + 1].is("NOWAIT")) ++i;
        // OF, WAIT and SKIP after it are rejected instead of dropped.
        if (i + 1 < in.size() &&
            (in[i + 1].is("OF") || in[i + 1].is("WAIT") || in[i + 1].is("SKIP")))
          unsupported("this form of SELECT ... FOR UPDATE");
        continue;
      }
    }
    r.space_before = t.space_before;
    out.push_back(std::move(r));
  }
  return out;
}

// Translates one statement, expanding each call to a catalog function into that function's body.
struct Translator {
  const Catalog& catalog;
  std::string_view user;
  // Counts inlining levels against the limit of 16.
  int depth = 0;
  bool allow_semicolons = false;  // trigger bodies hold several statements

  Nodes inline_function(const std::string& name, std::vector<Nodes> args) {
    auto it = catalog.routines.find(name);
    // A name with no routine, or one that is a procedure, is reported as an invalid identifier,
    // upper-cased.
    if (it == catalog.routines.end() || !it->second.function) {
      std::string upper_name;
      for (char c : name)
        upper_name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      throw Error(Error::Kind::Database, "ORA-00904: \"" + upper_name + "\": invalid identifier");
    }
    const Routine& fn = it->second;
    // Trailing parameters left out take their DEFAULT value.
    while (args.size() < fn.params.size() && args.size() < fn.defaults.size() &&
           !fn.defaults[args.size()].empty())
      args.push_back(build_tree(rewrite_words(tokenize(fn.defaults[args.size()]), catalog, user)));
    // After the defaults, the argument count must match exactly, and only a one-statement body can
    // stand in an expression; otherwise PLS-00306 is raised.
    if (args.size() != fn.params.size() || fn.body.size() != 1) {
      throw Error(Error::Kind::Database,
                  "PLS-00306: wrong number or types of arguments in call to '" + name + "'");
    }
    if (++depth > 16) unsupported("stand-in functions nested more than 16 deep");
    // The body is tokenized and rewritten on each call, so its schema names, SYSDATE and the like
    // are translated just as the caller's are.
    Nodes body = build_tree(rewrite_words(tokenize(fn.body[0]), catalog, user));
    substitute(body, fn, args);
    --depth;
    return body;
  }

  // Replaces the function's parameters by its (parenthesised) arguments.
  void substitute(Nodes& nodes, const Routine& fn, const std::vector<Nodes>& args) {
    for (Node& n : nodes) {
      if (n.group) {
        substitute(n.kids, fn, args);
        continue;
      }
      if (n.tok.kind != TokenKind::Param) continue;
      for (std::size_t k = 0; k < fn.params.size(); ++k) {
        if (fn.params[k] != n.tok.text) continue;
        Node g;
        g.group = true;
        g.tok = symbol("(");
        g.tok.space_before = true;
        g.kids = args[k];
        n = std::move(g);
        break;
      }
    }
  }

  std::string statement(const std::vector<Token>& tokens) {
    std::vector<Token> words = rewrite_words(tokens, catalog, user);
    while (!allow_semicolons && !words.empty() && words.back().is_symbol(";")) words.pop_back();
    for (const Token& t : words)
      if (t.is_symbol(";") && !allow_semicolons)
        throw Error(Error::Kind::Database, "ORA-00933: SQL command not properly ended");
    Nodes tree = build_tree(words);
    // Each function call found in the tree is replaced by inline_function's expanded body.
    rewrite_tree(tree, [this](const std::string& name, std::vector<Nodes> args) {
      return inline_function(name, std::move(args));
    });
    std::string out;
    emit_nodes(tree, out);
    return out;
  }
};

// Returns the original text from the start of first to the end of last, with spacing and quoting
// as written.
std::string source_text(std::string_view sql, const Token& first, const Token& last) {
  return std::string(sql.substr(first.offset, last.offset + last.length - first.offset));
}

// BEGIN step; step; ... END; where a step is a procedure call, COMMIT,
// ROLLBACK or NULL. Anything else is PL/SQL the system keeps in C++.
std::vector<BlockStep> parse_block(std::string_view sql, const std::vector<Token>& tokens) {
  // end excludes trailing semicolons, so both END; and END close the block.
  std::size_t end = tokens.size();
  while (end > 0 && tokens[end - 1].is_symbol(";")) --end;
  if (end < 2 || !tokens[end - 1].is("END")) unsupported("an anonymous block without END");
  std::vector<BlockStep> steps;
  // Token 0 is BEGIN. Each step runs up to a ; outside parentheses, so a ; inside a call's
  // parentheses does not end the step.
  std::size_t i = 1;
  while (i < end - 1) {
    std::size_t j = i;
    int depth = 0;
    while (j < end - 1 && !(depth == 0 && tokens[j].is_symbol(";"))) {
      if (tokens[j].is_symbol("(")) ++depth;
      if (tokens[j].is_symbol(")")) --depth;
      ++j;
    }
    // Reaching END with tokens still pending means the last step lacked its ;.
    if (j == end - 1 && j > i)
      throw Error(Error::Kind::Database, "PLS-00103: missing ';' in block");
    const std::size_t n = j - i;
    BlockStep step;
    // An empty step, as in ;;, is skipped.
    if (n == 0) {
      i = j + 1;
      continue;
    }
    const Token& first = tokens[i];
    // Accepts COMMIT or COMMIT WORK.
    if ((n == 1 || (n == 2 && tokens[i + 1].is("WORK"))) && first.is("COMMIT")) {
      step.kind = BlockStep::Kind::Commit;
    } else if (n == 1 && first.is("ROLLBACK")) {
      step.kind = BlockStep::Kind::Rollback;
    } else if (n == 1 && first.is("NULL")) {
      step.kind = BlockStep::Kind::Null;
    } else if (first.kind == TokenKind::Word) {
      step.kind = BlockStep::Kind::Call;
      std::size_t k = i;
      step.routine = lower(first.text);
      // The routine name takes every dotted part, in lower case.
      while (k + 2 < j && tokens[k + 1].is_symbol(".") && is_name(tokens[k + 2])) {
        step.routine += '.';
        step.routine += lower(tokens[k + 2].text);
        k += 2;
      }
      ++k;
      // Only a parenthesised argument list may follow the name; a bare name is a call with no
      // arguments.
      if (k < j) {
        if (!tokens[k].is_symbol("(") || !tokens[j - 1].is_symbol(")"))
          unsupported("PL/SQL beyond procedure calls, COMMIT and NULL");
        for (std::size_t a = k; a < j; ++a)
          if (tokens[a].is_symbol("=>")) unsupported("named arguments (=>) in a procedure call");
        // A list longer than () becomes a SELECT of the argument text, kept in Oracle SQL: p(1,
        // 'a') gives SELECT 1, 'a' FROM DUAL.
        if (j - k > 2)
          step.args_sql = "SELECT " + source_text(sql, tokens[k + 1], tokens[j - 2]) + " FROM DUAL";
      }
    } else {
      unsupported("PL/SQL beyond procedure calls, COMMIT and NULL");
    }
    steps.push_back(std::move(step));
    i = j + 1;
  }
  return steps;
}

}  // namespace

// A fixed set of lower-case schema names.
std::set<std::string> Catalog::plant_schemas() {
  return {"zenda",     "zenda_pcp", "zenda_pec", "zenda_ven",
          "zenda_mat", "zenda_fin", "zenda_fis", "zenda_rh"};
}

// Lower-cases the name because schemas are stored in lower case.
bool Catalog::is_schema(std::string_view name) const {
  return schemas.count(lower(name)) > 0;
}

Translation translate(std::string_view sql, const Catalog& catalog, std::string_view user,
                      bool allow_semicolons) {
  const std::vector<Token> tokens = tokenize(sql);
  Translation result;
  // Input with no tokens at all gives ORA-00900.
  if (tokens.empty()) throw Error(Error::Kind::Database, "ORA-00900: invalid SQL statement");
  const Token& first = tokens[0];
  // BEGIN, DECLARE, MERGE, a bare COMMIT or ROLLBACK, and SET ROLE are all handled before any word
  // rewriting.
  if (first.is("BEGIN")) {
    result.kind = Translation::Kind::Block;
    result.steps = parse_block(sql, tokens);
    return result;
  }
  if (first.is("DECLARE")) unsupported("PL/SQL blocks with declarations");
  if (first.is("MERGE")) unsupported("MERGE");
  // Only a bare COMMIT or ROLLBACK, with at most one ;, becomes a one-step block; anything longer
  // goes through translation.
  if ((first.is("COMMIT") || first.is("ROLLBACK")) &&
      (tokens.size() == 1 || (tokens.size() == 2 && tokens[1].is_symbol(";")))) {
    result.kind = Translation::Kind::Block;
    BlockStep step;
    step.kind = first.is("COMMIT") ? BlockStep::Kind::Commit : BlockStep::Kind::Rollback;
    result.steps.push_back(step);
    return result;
  }
  if (first.is("SET") && tokens.size() > 1 && tokens[1].is("ROLE")) {
    std::size_t end = tokens.size();
    while (end > 0 && tokens[end - 1].is_symbol(";")) --end;
    // SET ROLE needs a name as its third token.
    if (end < 3 || !is_name(tokens[2])) unsupported("this form of SET ROLE");
    result.kind = Translation::Kind::SetRole;
    result.role = tokens[2].kind == TokenKind::Word ? tokens[2].text : tokens[2].text;
    // Covers SET ROLE name with nothing after it.
    if (end == 3) return result;
    // Otherwise exactly IDENTIFIED BY and a password must follow.
    if (end != 6 || !tokens[3].is("IDENTIFIED") || !tokens[4].is("BY"))
      unsupported("this form of SET ROLE");
    const Token& pw = tokens[5];
    // A double-quoted password keeps the token's text; any other token is taken as written in the
    // input.
    result.role_password = pw.kind == TokenKind::Quoted ? pw.text : source_text(sql, pw, pw);
    return result;
  }
  // Everything else is one statement, translated word by word and then as a tree.
  Translator translator{catalog, user};
  translator.allow_semicolons = allow_semicolons;
  result.sql = translator.statement(tokens);
  return result;
}

}  // namespace db::sqlite
