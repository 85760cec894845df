// Structural Oracle-to-SQLite rewrites over the parenthesis tree.
#include "db/sqlite/dialect_tree.h"

#include <algorithm>
#include <set>

#include "db/error.h"

namespace db::sqlite {

namespace {

// Sentinel meaning no position, the largest size_t. Every index finder below returns it when
// nothing qualifies.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Throws and never returns, so callers use it as a guard in the middle of a loop or condition. The
// message keeps the same prefix and names the construct.
[[noreturn]] void unsupported(const std::string& what) {
  throw Error(Error::Kind::Unsupported, "Not supported by the test plant database: " + what);
}

Node leaf(Token t) {
  Node n;
  n.tok = std::move(t);
  return n;
}
// A parenthesised node. Its own token is the opening "(", and emit_nodes adds the closing one
// after the children, so spacing before the group is set on this token.
Node group_of(Nodes kids) {
  Node n;
  n.group = true;
  n.tok = symbol("(");
  n.kids = std::move(kids);
  return n;
}

// Words that end or separate expressions; never an operand or a function name.
const std::set<std::string>& clause_words() {
  // OVER and PARTITION are listed here, so window calls are recognised explicitly by primary_start
  // and primary_end rather than through ends_operand.
  static const std::set<std::string> words = {
      "SELECT",    "FROM",      "WHERE",    "AND",     "OR",        "NOT",    "THEN",   "ELSE",
      "WHEN",      "CASE",      "AS",       "ON",      "IN",        "IS",     "LIKE",   "BETWEEN",
      "ESCAPE",    "ORDER",     "GROUP",    "BY",      "HAVING",    "UNION",  "ALL",    "EXCEPT",
      "INTERSECT", "MINUS",     "DISTINCT", "ASC",     "DESC",      "NULLS",  "JOIN",   "LEFT",
      "RIGHT",     "INNER",     "OUTER",    "FULL",    "CROSS",     "USING",  "VALUES", "SET",
      "INTO",      "RETURNING", "WITHIN",   "OVER",    "PARTITION", "EXISTS", "INSERT", "UPDATE",
      "DELETE",    "LIMIT",     "OFFSET",   "CONNECT", "PRIOR",     "START",  "WITH",   "ROWS",
      "RANGE",     "FOR",       "FETCH",    "ANY",     "SOME"};
  return words;
}

// Only a bare Word can be a clause word. Groups and tokens of other kinds never are, whatever
// their text.
bool is_clause_word(const Node& n) {
  return !n.group && n.tok.kind == TokenKind::Word && clause_words().count(n.tok.text) > 0;
}

// True when the node can be the last node of an operand.
bool ends_operand(const Node& n) {
  // A group can end an operand: a call's argument list, a sub-query or a parenthesised expression.
  // Symbols never do, so an operator or comma means no operand ends there. Numbers, quoted names
  // and other non-word kinds always do.
  if (n.group) return true;
  switch (n.tok.kind) {
    case TokenKind::Word:
      return !is_clause_word(n);
    case TokenKind::Symbol:
      return false;
    default:
      return true;
  }
}

// The words that join the branches of a compound query; segments and ends_order_by split on them.
bool is_compound_word(const Node& n) {
  return n.is("UNION") || n.is("EXCEPT") || n.is("INTERSECT") || n.is("MINUS");
}

// Linear search in [from, to) at this level only; words inside groups are not seen.
std::size_t find_word(const Nodes& v, std::string_view w, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (v[i].is(w)) return i;
  return npos;
}

// --- operands, for the || rewrite ------------------------------------------

// Start of the primary operand that ends just before `e`, or npos.
std::size_t primary_start(const Nodes& v, std::size_t e) {
  // Walks left from e - 1 over a CASE expression, a call or parenthesised group, or a possibly
  // qualified name. Example: for 'SUM(x) OVER (PARTITION BY y)' ending at the window group, the
  // start is SUM.
  if (e == 0) return npos;
  std::size_t s = e - 1;
  const Node& last = v[s];
  // Goes from END back to its own CASE. Each END raises the depth and each CASE lowers it, so with
  // one CASE nested in another the outer CASE is returned. An END with no matching CASE yields
  // npos.
  if (last.is("END")) {
    int depth = 0;
    for (std::size_t i = s + 1; i-- > 0;) {
      if (v[i].is("END")) ++depth;
      if (v[i].is("CASE") && --depth == 0) return i;
    }
    return npos;
  }
  if (last.group) {
    // A window call: step over OVER and its argument group to reach the function's own arguments.
    if (s >= 2 && v[s - 1].is("OVER") && v[s - 2].group) s -= 2;
    // A name before the group that is not a clause word makes it a call, so the name joins the
    // operand. After IN or FROM the group stands alone.
    if (s >= 1 && !v[s - 1].group &&
        ((v[s - 1].tok.kind == TokenKind::Word && !is_clause_word(v[s - 1])) ||
         v[s - 1].tok.kind == TokenKind::Routine))
      --s;
    return s;
  }
  if (!ends_operand(last)) return npos;
  // Qualified names extend left over each '.' pair, so 'a.b.c' ending at c starts at a.
  if (last.tok.kind == TokenKind::Word || last.tok.kind == TokenKind::Quoted) {
    while (s >= 2 && v[s - 1].is_symbol(".") &&
           (v[s - 2].tok.kind == TokenKind::Word || v[s - 2].tok.kind == TokenKind::Quoted))
      s -= 2;
  }
  return s;
}

bool is_mul(const Node& n) {
  return n.is_symbol("*") || n.is_symbol("/") || n.is_symbol("%");
}
// || sits at the additive level because Oracle gives it the precedence of + and -.
bool is_add(const Node& n) {
  return n.is_symbol("+") || n.is_symbol("-") || n.is_symbol("||");
}

// Start of the multiplicative term ending before e: primaries joined by *, / or % are taken right
// to left. A sign directly before the term is taken as unary only when nothing that ends an
// operand precedes it. In 'x + 2 * y' the term before the end starts at 2; in 'SELECT -a' it
// starts at the '-'.
std::size_t term_start(const Nodes& v, std::size_t e) {
  std::size_t s = primary_start(v, e);
  while (s != npos && s >= 2 && is_mul(v[s - 1]) && ends_operand(v[s - 2]))
    s = primary_start(v, s - 1);
  if (s != npos && s >= 1 && (v[s - 1].is_symbol("-") || v[s - 1].is_symbol("+")) &&
      (s == 1 || !ends_operand(v[s - 2])))
    --s;
  return s;
}

// End (exclusive) of the primary operand starting at `s`, or npos.
std::size_t primary_end(const Nodes& v, std::size_t s) {
  // Mirror of primary_start that walks right and returns one past the operand.
  if (s >= v.size()) return npos;
  const Node& first = v[s];
  // Leading signs are unary here and belong to the operand, so '-b' after '/' is one divisor.
  if (first.is_symbol("-") || first.is_symbol("+")) return primary_end(v, s + 1);
  // CASE is a clause word, so it must be matched before the ends_operand test. Nesting is counted
  // as in primary_start.
  if (first.is("CASE")) {
    int depth = 0;
    for (std::size_t i = s; i < v.size(); ++i) {
      if (v[i].is("CASE")) ++depth;
      if (v[i].is("END") && --depth == 0) return i + 1;
    }
    return npos;
  }
  if (first.group) return s + 1;
  if (!ends_operand(first)) return npos;
  std::size_t e = s + 1;
  // A name or Routine followed by a group is a call. An OVER (...) window after it is taken too.
  if (first.tok.kind == TokenKind::Word || first.tok.kind == TokenKind::Routine) {
    if (e < v.size() && v[e].group) {
      ++e;
      if (e + 1 < v.size() && v[e].is("OVER") && v[e + 1].group) e += 2;
      return e;
    }
  }
  // Otherwise a name extends right over '.' parts, so 'l.data' is one operand.
  if (first.tok.kind == TokenKind::Word || first.tok.kind == TokenKind::Quoted) {
    while (e + 1 < v.size() && v[e].is_symbol(".") &&
           (v[e + 1].tok.kind == TokenKind::Word || v[e + 1].tok.kind == TokenKind::Quoted))
      e += 2;
  }
  return e;
}

// Extends over *, / and %: '2 * y / z' read from 2 ends after z. It is npos when any operand in
// the term cannot be delimited.
std::size_t term_end(const Nodes& v, std::size_t s) {
  std::size_t e = primary_end(v, s);
  while (e != npos && e < v.size() && is_mul(v[e])) e = primary_end(v, e + 1);
  return e;
}

// Oracle's || binds like + and - and treats NULL as empty text; SQLite's binds
// tighter than * and yields NULL. Each additive chain holding a || becomes
// nested ORACLE_CONCAT calls and parenthesised + / - steps, left to right.
void rewrite_concat(Nodes& v) {
  // Only || at this level is seen, since groups were already rewritten by the recursion in
  // rewrite_tree. Each chain is replaced whole, so no chain is rewritten twice.
  for (std::size_t p = 0; p < v.size(); ++p) {
    if (!v[p].is_symbol("||")) continue;
    std::size_t ls = term_start(v, p);
    std::size_t re = term_end(v, p + 1);
    if (ls == npos || re == npos) unsupported("an operand of || that cannot be delimited");
    // Extends left over +, - and earlier || because they share one level and associate left. The
    // fold below keeps Oracle's order only if it starts at the chain's first term. The loop stops
    // where no term precedes the operator.
    while (ls >= 2 && is_add(v[ls - 1])) {
      const std::size_t s = term_start(v, ls - 1);
      if (s == npos) break;
      ls = s;
    }
    // Right extension is strict: an additive operator with no delimitable term after it is
    // rejected.
    while (re < v.size() && is_add(v[re])) {
      const std::size_t e = term_end(v, re + 1);
      if (e == npos) unsupported("an operand of || that cannot be delimited");
      re = e;
    }
    // Split [ls, re) into terms and operators.
    std::vector<Nodes> terms;
    std::vector<std::string> ops;
    std::size_t i = ls;
    // Terms and operators alternate, so terms[k] and terms[k + 1] are joined by ops[k].
    while (i < re) {
      const std::size_t e = term_end(v, i);
      terms.emplace_back(v.begin() + static_cast<std::ptrdiff_t>(i),
                         v.begin() + static_cast<std::ptrdiff_t>(e));
      i = e;
      if (i < re) ops.push_back(v[i++].tok.text);
    }
    // Folds left to right. 'a || b || c + d' gives ORACLE_CONCAT(a, b, c), then (ORACLE_CONCAT(a,
    // b, c) + d). 'a + b || c' gives ORACLE_CONCAT((a + b), c).
    Nodes acc = terms[0];
    bool acc_is_concat = false;
    for (std::size_t k = 0; k < ops.size(); ++k) {
      Nodes& t = terms[k + 1];
      if (ops[k] == "||") {
        // A run of || adds arguments to the call already built; acc[1] is that call's argument
        // group.
        if (acc_is_concat) {
          acc[1].kids.push_back(leaf(symbol(",")));
          acc[1].kids.insert(acc[1].kids.end(), t.begin(), t.end());
        } else {
          Nodes args = std::move(acc);
          args.push_back(leaf(symbol(",")));
          args.insert(args.end(), t.begin(), t.end());
          acc = Nodes{leaf(word("ORACLE_CONCAT")), group_of(std::move(args))};
          // No space between the name and its '(', so the call emits as ORACLE_CONCAT(...).
          acc[1].tok.space_before = false;
          acc_is_concat = true;
        }
      } else {
        // A + or - wraps everything so far in parentheses. This keeps left association once later
        // terms become concat arguments.
        Nodes inner = std::move(acc);
        Token op = symbol(ops[k]);
        op.space_before = true;
        inner.push_back(leaf(op));
        inner.insert(inner.end(), t.begin(), t.end());
        acc = Nodes{group_of(std::move(inner))};
        acc[0].tok.space_before = true;
        acc_is_concat = false;
      }
    }
    // The replacement starts with a space so it never fuses with the token before it.
    acc[0].tok.space_before = true;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(ls),
            v.begin() + static_cast<std::ptrdiff_t>(re));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(ls), acc.begin(), acc.end());
    // Scanning resumes after the replacement through the loop's increment; no || of this chain is
    // left in it.
    p = ls;
  }
}

// Oracle divides exactly (7 / 2 = 3.5); SQLite divides two integers as
// integers. "a / b" becomes "a * 1.0 / b", which keeps the left-to-right
// order of * and / and makes every quotient a decimal. Oracle fails a
// division by zero (ORA-01476) where SQLite yields NULL, so the divisor goes
// through ORACLE_DIVISOR, which raises that error for a zero.
void rewrite_division(Nodes& v) {
  // Only '/' at this level is seen; deeper divisions were handled by the recursion. Example: '7 /
  // 2 * c' becomes '7 * 1.0 / ORACLE_DIVISOR(2) * c', because only the primary right of '/' is the
  // divisor.
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i].group || !v[i].is_symbol("/")) continue;
    const std::size_t divisor_end = primary_end(v, i + 1);
    if (divisor_end == npos) unsupported("a divisor that cannot be delimited");
    Nodes divisor(v.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  v.begin() + static_cast<std::ptrdiff_t>(divisor_end));
    // The divisor's first token loses its space so it sits right after the call's '('.
    divisor.front().tok.space_before = false;
    Nodes call{leaf(word("ORACLE_DIVISOR")), group_of(std::move(divisor))};
    call[0].tok.space_before = true;
    call[1].tok.space_before = false;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i + 1),
            v.begin() + static_cast<std::ptrdiff_t>(divisor_end));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i + 1), call.begin(), call.end());
    Token times = symbol("*");
    times.space_before = true;
    Token one;
    one.kind = TokenKind::Number;
    one.text = "1.0";
    one.space_before = true;
    // '* 1.0' goes before the '/', so the dividend, as multiplied so far, becomes a decimal before
    // the division.
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), {leaf(times), leaf(one)});
    // Now '/' is at i + 2, the call name at i + 3 and its group at i + 4; the increment resumes
    // after the group.
    i += 4;
  }
}

// --- ORDER BY ----------------------------------------------------------------

bool ends_order_by(const Node& n) {
  // Tokens that close an ORDER BY list at this level. ROWS and RANGE close one inside OVER (...)
  // before a window frame.
  return n.is_symbol(";") || n.is("LIMIT") || n.is("OFFSET") || n.is("FETCH") || n.is("FOR") ||
         n.is("ROWS") || n.is("RANGE") || is_compound_word(n);
}

// Oracle sorts NULLs last ascending and first descending; SQLite the reverse.
void rewrite_null_order(Nodes& v) {
  // Example: 'ORDER BY a DESC, b' becomes 'ORDER BY a DESC NULLS FIRST, b NULLS LAST'. A key
  // already naming NULLS is left as written. Keys split only at top-level commas, so 'f(x, y)' is
  // one key.
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (!(v[i].is("ORDER") && v[i + 1].is("BY"))) continue;
    std::size_t j = i + 2;
    while (true) {
      std::size_t k = j;
      bool has_nulls = false;
      while (k < v.size() && !v[k].is_symbol(",") && !ends_order_by(v[k])) {
        if (v[k].is("NULLS")) has_nulls = true;
        ++k;
      }
      // k > j skips an empty key, as between two commas. DESC counts only as the key's last token.
      if (k > j && !has_nulls) {
        const bool desc = v[k - 1].is("DESC");
        Nodes add{leaf(word("NULLS")), leaf(word(desc ? "FIRST" : "LAST"))};
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(k), add.begin(), add.end());
        k += 2;
      }
      if (k < v.size() && v[k].is_symbol(",")) {
        j = k + 1;
        continue;
      }
      // Scanning continues after the list; k is the token that ended it.
      i = k;
      break;
    }
  }
}

// --- LISTAGG -----------------------------------------------------------------

// LISTAGG(x, sep) WITHIN GROUP (ORDER BY k1 [DESC], ...) becomes the ordered
// aggregate ORACLE_LISTAGG(x, sep, k1, 1|-1, ...).
void rewrite_listagg(Nodes& v) {
  // Example: LISTAGG(x, s) WITHIN GROUP (ORDER BY k1 DESC, k2) becomes ORACLE_LISTAGG(x, s, k1,
  // -1, k2, 1). This runs before rewrite_tree recurses, so the new argument group is rewritten in
  // turn.
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is("LISTAGG")) continue;
    // The five nodes LISTAGG, its arguments, WITHIN, GROUP and the ordering group must appear in
    // that order; any other shape is rejected.
    if (!(i + 4 < v.size() && v[i + 1].group && v[i + 2].is("WITHIN") && v[i + 3].is("GROUP") &&
          v[i + 4].group))
      unsupported("LISTAGG without WITHIN GROUP (ORDER BY ...)");
    if (i + 5 < v.size() && v[i + 5].is("OVER")) unsupported("LISTAGG ... OVER (...)");
    std::vector<Nodes> args = split_commas(v[i + 1].kids);
    // One or two arguments are accepted; a missing separator becomes NULL below.
    if (args.empty() || args.size() > 2 || (!args[0].empty() && args[0][0].is("DISTINCT")))
      unsupported("this form of LISTAGG");
    const Nodes& order = v[i + 4].kids;
    if (order.size() < 3 || !order[0].is("ORDER") || !order[1].is("BY"))
      unsupported("LISTAGG without WITHIN GROUP (ORDER BY ...)");
    Nodes out = args[0];
    out.push_back(leaf(symbol(",")));
    if (args.size() == 2) {
      out.insert(out.end(), args[1].begin(), args[1].end());
    } else {
      out.push_back(leaf(word("NULL")));
    }
    for (Nodes key : split_commas(Nodes(order.begin() + 2, order.end()))) {
      int direction = 1;
      for (const Node& n : key)
        if (n.is("NULLS")) unsupported("NULLS FIRST/LAST inside LISTAGG");
      // A trailing ASC or DESC becomes the direction number and is removed from the key. A key
      // with neither sorts ascending.
      if (!key.empty() && (key.back().is("ASC") || key.back().is("DESC"))) {
        direction = key.back().is("DESC") ? -1 : 1;
        key.pop_back();
      }
      out.push_back(leaf(symbol(",")));
      out.insert(out.end(), key.begin(), key.end());
      out.push_back(leaf(symbol(",")));
      Token d;
      d.kind = TokenKind::Number;
      d.text = std::to_string(direction);
      out.push_back(leaf(d));
    }
    Node call = leaf(word("ORACLE_LISTAGG"));
    call.tok.space_before = v[i].tok.space_before;
    Node g = group_of(std::move(out));
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i),
            v.begin() + static_cast<std::ptrdiff_t>(i + 5));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), {call, g});
  }
}

// Searches all nesting levels for a Raw token that begins with 'ORACLE_NEXTVAL('. rfind at
// position 0 is a prefix test.
bool draws_sequence(const Nodes& v) {
  for (const Node& n : v) {
    if (n.group ? draws_sequence(n.kids)
                : n.tok.kind == TokenKind::Raw && n.tok.text.rfind("ORACLE_NEXTVAL(", 0) == 0)
      return true;
  }
  return false;
}

// DECODE as a function evaluates every argument, so a NEXTVAL in a branch not
// taken would still draw. Where a result draws from a sequence, DECODE
// becomes a CASE over the index of the matching search value
// (ORACLE_DECODE_INDEX compares as DECODE does), and only the branch taken runs.
void rewrite_decode(Nodes& v) {
  // Runs after rewrite_tree's recursion, so the arguments copied into the CASE are already
  // rewritten and a drawing call inside them is visible.
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (!v[i].is("DECODE") || !v[i + 1].group) continue;
    std::vector<Nodes> args = split_commas(v[i + 1].kids);
    if (args.size() < 3) continue;
    // The arguments are an expression, search/result pairs and an optional default. DECODE(x, 1,
    // a, 2, b, c) has six arguments, so two pairs and default c. With five arguments there are two
    // pairs and no default.
    const std::size_t pairs = (args.size() - 1) / 2;
    const bool has_default = args.size() % 2 == 0;
    bool draws = has_default && draws_sequence(args.back());
    for (std::size_t p = 0; p < pairs && !draws; ++p) draws = draws_sequence(args[2 + 2 * p]);
    if (!draws) continue;
    auto spaced = [](Token t) {
      t.space_before = true;
      return leaf(std::move(t));
    };
    // ORACLE_DECODE_INDEX gets the expression followed by every search value; results and the
    // default are left out of it.
    Nodes index_args = args[0];
    for (std::size_t p = 0; p < pairs; ++p) {
      index_args.push_back(leaf(symbol(",")));
      index_args.insert(index_args.end(), args[1 + 2 * p].begin(), args[1 + 2 * p].end());
    }
    Nodes out;
    out.push_back(spaced(word("CASE")));
    out.push_back(spaced(word("ORACLE_DECODE_INDEX")));
    out.push_back(group_of(std::move(index_args)));
    for (std::size_t p = 0; p < pairs; ++p) {
      out.push_back(spaced(word("WHEN")));
      Token n;
      n.kind = TokenKind::Number;
      n.text = std::to_string(p + 1);
      out.push_back(spaced(n));
      out.push_back(spaced(word("THEN")));
      // Each result is parenthesised so its operators cannot merge with WHEN or THEN. The output
      // is (CASE ORACLE_DECODE_INDEX(x, 1, 2) WHEN 1 THEN (a) WHEN 2 THEN (b) ELSE (c) END).
      // Without a default, an index not listed gives NULL.
      Node r = group_of(std::move(args[2 + 2 * p]));
      r.tok.space_before = true;
      out.push_back(std::move(r));
    }
    if (has_default) {
      out.push_back(spaced(word("ELSE")));
      Node d = group_of(std::move(args.back()));
      d.tok.space_before = true;
      out.push_back(std::move(d));
    }
    out.push_back(spaced(word("END")));
    Node g = group_of(std::move(out));
    // The whole CASE is one group carrying DECODE's spacing, so it stays a single operand for
    // later rewrites such as ||.
    g.tok.space_before = v[i].tok.space_before;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i),
            v.begin() + static_cast<std::ptrdiff_t>(i + 2));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), std::move(g));
  }
}

// TRIM([LEADING|TRAILING|BOTH] [c] FROM x) becomes ORACLE_TRIM('L'|'T'|'B', c, x).
void rewrite_trim(Nodes& v) {
  // Only a TRIM whose group holds FROM is rewritten; TRIM(x) stays as it is. TRIM(LEADING '0' FROM
  // c) becomes ORACLE_TRIM('L', '0', c), and TRIM(TRAILING FROM c) becomes ORACLE_TRIM('T', ' ',
  // c).
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (!v[i].is("TRIM") || !v[i + 1].group) continue;
    const Nodes& kids = v[i + 1].kids;
    std::size_t from = npos;
    for (std::size_t k = 0; k < kids.size() && from == npos; ++k)
      if (kids[k].is("FROM")) from = k;
    if (from == npos) continue;
    std::string mode = "B";
    std::size_t k = 0;
    if (!kids.empty() && (kids[0].is("LEADING") || kids[0].is("TRAILING") || kids[0].is("BOTH"))) {
      // The mode is the keyword's first letter; without a keyword it stays B.
      mode = kids[0].tok.text.substr(0, 1);
      k = 1;
    }
    Nodes args{leaf(string_literal(mode)), leaf(symbol(","))};
    // No character between the keyword and FROM means a space.
    if (k == from) {
      args.push_back(leaf(string_literal(" ")));
    } else {
      args.insert(args.end(), kids.begin() + static_cast<std::ptrdiff_t>(k),
                  kids.begin() + static_cast<std::ptrdiff_t>(from));
    }
    args.push_back(leaf(symbol(",")));
    args.insert(args.end(), kids.begin() + static_cast<std::ptrdiff_t>(from + 1), kids.end());
    // Renaming in place keeps the token's spacing and the group's position.
    v[i].tok.text = "ORACLE_TRIM";
    v[i + 1].kids = std::move(args);
  }
}

// --- SELECT segments ---------------------------------------------------------

struct Segment {
  // A half-open range of node indices holding one branch of a compound query.
  std::size_t begin, end;
};

// Splits at UNION, EXCEPT, INTERSECT and MINUS, skipping an ALL after the word. It returns at
// least one segment. 'SELECT a FROM t UNION ALL SELECT b FROM u' gives two, the second starting at
// its SELECT.
std::vector<Segment> segments(const Nodes& v) {
  std::vector<Segment> out;
  std::size_t b = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (is_compound_word(v[i])) {
      out.push_back({b, i});
      b = i + 1;
      if (b < v.size() && v[b].is("ALL")) ++b;
    }
  }
  out.push_back({b, v.size()});
  return out;
}

// First index in [from, to) of a word that ends the clause begun before it.
std::size_t clause_end(const Nodes& v, std::size_t from, std::size_t to,
                       std::initializer_list<std::string_view> enders) {
  // A ';' ends every clause; otherwise the first ender word ends it, or to when none occurs.
  for (std::size_t i = from; i < to; ++i) {
    if (v[i].is_symbol(";")) return i;
    for (std::string_view w : enders) {
      if (v[i].is(w)) return i;
    }
  }
  return to;
}

// Splits a condition into its top-level AND terms. ANDs inside groups are not seen, those inside
// CASE ... END are skipped by depth, and the AND of 'BETWEEN x AND y' stays in its term. Any OR
// outside CASE throws, since callers move or drop single terms.
std::vector<Nodes> split_and(const Nodes& v) {
  std::vector<Nodes> out(1);
  int case_depth = 0;
  bool between = false;
  for (const Node& n : v) {
    if (n.is("CASE")) ++case_depth;
    if (n.is("END")) --case_depth;
    if (n.is("BETWEEN")) between = true;
    // The AND after a BETWEEN belongs to it: the flag is cleared and the AND stays in the term.
    if (case_depth == 0 && n.is("AND")) {
      if (between) {
        between = false;
      } else {
        out.emplace_back();
        continue;
      }
    }
    if (case_depth == 0 && n.is("OR")) unsupported("OR beside an Oracle (+) join or ROWNUM");
    out.back().push_back(n);
  }
  return out;
}

// Each term is parenthesised before joining, so an operator inside it keeps its meaning next to
// AND.
Nodes join_and(const std::vector<Nodes>& parts) {
  Nodes out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back(leaf(word("AND")));
    Node g = group_of(parts[i]);
    g.tok.space_before = true;
    out.push_back(g);
  }
  return out;
}

// --- (+) outer joins ---------------------------------------------------------

bool is_outer_mark(const Node& n) {
  // '(+)' was built as a group holding only the '+' symbol.
  return n.group && n.kids.size() == 1 && n.kids[0].is_symbol("+");
}

// The name by which a FROM item is referred to: its alias, else its table.
std::string item_name(const Nodes& item) {
  // Takes the last node: p for 'schema.table p', or the last name part for a table without an
  // alias. An item ending in a group yields an empty name, which never matches a (+) qualifier.
  const Node& last = item.back();
  return last.group ? std::string() : last.tok.text;
}

void rewrite_outer_join_segment(Nodes& v, Segment seg) {
  bool any = false;
  for (std::size_t i = seg.begin; i < seg.end; ++i) any = any || is_outer_mark(v[i]);
  if (!any) return;
  const std::size_t from = find_word(v, "FROM", seg.begin, seg.end);
  const std::size_t where = find_word(v, "WHERE", seg.begin, seg.end);
  // A (+) is read only where a WHERE follows FROM in this segment.
  if (from == npos || where == npos || where < from) unsupported("(+) outside a WHERE clause");
  const std::size_t where_end =
      clause_end(v, where + 1, seg.end, {"GROUP", "ORDER", "CONNECT", "HAVING", "START"});
  for (std::size_t i = seg.begin; i < seg.end; ++i)
    if (is_outer_mark(v[i]) && (i < where || i >= where_end)) unsupported("(+) outside WHERE");
  std::vector<Nodes> items = split_commas(Nodes(v.begin() + static_cast<std::ptrdiff_t>(from + 1),
                                                v.begin() + static_cast<std::ptrdiff_t>(where)));
  for (const Nodes& item : items) {
    if (item.empty()) unsupported("an empty FROM item");
    for (const Node& n : item)
      if (n.is("JOIN")) unsupported("(+) mixed with JOIN");
  }
  std::vector<Nodes> conjuncts =
      split_and(Nodes(v.begin() + static_cast<std::ptrdiff_t>(where + 1),
                      v.begin() + static_cast<std::ptrdiff_t>(where_end)));
  std::vector<Nodes> plain;
  std::vector<std::vector<Nodes>> on(items.size());
  for (Nodes& c : conjuncts) {
    std::string optional;
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (!is_outer_mark(c[i])) continue;
      // The mark must follow a qualified column 't.col', so c[i - 3] is the qualifier naming the
      // optional table.
      if (i < 3 || !c[i - 2].is_symbol("."))
        unsupported("(+) after something other than a qualified column");
      const std::string& name = c[i - 3].tok.text;
      if (!optional.empty() && optional != name) unsupported("(+) on two tables in one condition");
      optional = name;
      // The mark is dropped and i steps back, so the node that moved into its place is checked
      // next.
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
    if (optional.empty()) {
      plain.push_back(std::move(c));
      continue;
    }
    // The qualifier must match an item's name exactly.
    std::size_t k = 0;
    while (k < items.size() && item_name(items[k]) != optional) ++k;
    if (k == items.size()) unsupported("(+) on " + optional + ", which is not in the FROM list");
    on[k].push_back(std::move(c));
  }
  Nodes from_nodes;
  bool first = true;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!on[k].empty()) continue;
    if (!first) from_nodes.push_back(leaf(symbol(",")));
    from_nodes.insert(from_nodes.end(), items[k].begin(), items[k].end());
    first = false;
  }
  // At least one item must stay inner to form the left side of the joins.
  if (first) unsupported("(+) on every table of the FROM list");
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (on[k].empty()) continue;
    from_nodes.push_back(leaf(word("LEFT")));
    from_nodes.push_back(leaf(word("JOIN")));
    from_nodes.insert(from_nodes.end(), items[k].begin(), items[k].end());
    from_nodes.push_back(leaf(word("ON")));
    Nodes cond = join_and(on[k]);
    from_nodes.insert(from_nodes.end(), cond.begin(), cond.end());
  }
  if (!plain.empty()) {
    from_nodes.push_back(leaf(word("WHERE")));
    Nodes cond = join_and(plain);
    from_nodes.insert(from_nodes.end(), cond.begin(), cond.end());
  }
  // Everything after FROM up to the clause end, the old WHERE included, gives way to the rebuilt
  // text. GROUP BY and later clauses remain.
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(from + 1),
          v.begin() + static_cast<std::ptrdiff_t>(where_end));
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(from + 1), from_nodes.begin(), from_nodes.end());
}

// --- ROWNUM ------------------------------------------------------------------

// WHERE ... ROWNUM <= n / < n / = 1 becomes LIMIT n on the statement.
void rewrite_rownum(Nodes& v) {
  // Example: 'WHERE x = 1 AND ROWNUM <= 10' becomes 'WHERE x = 1 AND 1 = 1', with 'LIMIT 10' at
  // the end of the statement, after any ORDER BY. 'ROWNUM < 10' gives 'LIMIT (10 - 1)'.
  const std::vector<Segment> segs = segments(v);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is("ROWNUM")) continue;
    if (segs.size() > 1) unsupported("ROWNUM in a UNION");
    const std::size_t where = find_word(v, "WHERE", 0, i);
    if (where == npos || i + 2 >= v.size()) unsupported("ROWNUM outside WHERE ROWNUM <= n");
    const std::size_t where_end =
        clause_end(v, where + 1, v.size(), {"GROUP", "ORDER", "CONNECT", "HAVING"});
    split_and(Nodes(v.begin() + static_cast<std::ptrdiff_t>(where + 1),
                    v.begin() + static_cast<std::ptrdiff_t>(where_end)));  // rejects OR
    const std::string op = v[i + 1].group ? "" : v[i + 1].tok.text;
    const Node& n = v[i + 2];
    const bool simple =
        !n.group && (n.tok.kind == TokenKind::Number || n.tok.kind == TokenKind::Param);
    // ROWNUM must be a whole term, preceded by WHERE or AND and followed by AND or the end of the
    // WHERE clause. The WHERE found before it makes i at least 1, so v[i - 1] exists.
    const bool end_ok = i + 3 >= where_end || v[i + 3].is("AND");
    const bool start_ok = v[i - 1].is("WHERE") || v[i - 1].is("AND");
    if (!simple || !end_ok || !start_ok || (op != "<=" && op != "<" && op != "="))
      unsupported("ROWNUM outside WHERE ROWNUM <= n");
    // With '=', only 1 maps to a limit.
    if (op == "=" && !(n.tok.kind == TokenKind::Number && n.tok.text == "1"))
      unsupported("ROWNUM = n other than 1");
    Nodes limit{leaf(word("LIMIT")), n};
    if (op == "<") {
      limit = {leaf(word("LIMIT")), group_of({n, leaf(symbol("-")), leaf(raw("1"))})};
      limit[1].tok.space_before = true;
    }
    // The condition becomes always true; the limit goes at the end of the statement.
    v[i] = leaf(raw("1"));
    v[i + 1] = leaf(symbol("="));
    v[i + 2] = leaf(raw("1"));
    std::size_t end = v.size();
    // The limit goes before a final ';' so the statement still ends with it.
    if (end > 0 && v[end - 1].is_symbol(";")) --end;
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(end), limit.begin(), limit.end());
  }
}

// --- CONNECT BY row generators -------------------------------------------------

// Replaces LEVEL by LEVEL + 1 (for the recursive step of the generator).
Nodes next_level(const Nodes& cond) {
  // Each LEVEL at any depth becomes the group (LEVEL + 1), so 'LEVEL <= 3' turns into '(LEVEL + 1)
  // <= 3'.
  Nodes out;
  for (const Node& n : cond) {
    if (n.is("LEVEL")) {
      out.push_back(group_of({leaf(word("LEVEL")), leaf(symbol("+")), leaf(raw("1"))}));
      out.back().tok.space_before = true;
    } else if (n.group) {
      Node g = n;
      g.kids = next_level(n.kids);
      out.push_back(g);
    } else {
      out.push_back(n);
    }
  }
  return out;
}

std::string nodes_text(const Nodes& nodes) {
  std::string s;
  emit_nodes(nodes, s);
  return s;
}

// Levels 1..N as a sub-query with one column LEVEL.
Node level_series(const std::string& condition_sql) {
  // Levels start at 1, and the step adds LEVEL + 1 while condition_sql holds for the current row.
  // With '(LEVEL + 1) <= 3', 2 and 3 are added and 4 is not, giving 1, 2, 3. With 'LEVEL < 4000'
  // the series runs 1 to 4000.
  return leaf(
      raw("(WITH RECURSIVE ORACLE_CONNECT_BY(LEVEL) AS (SELECT 1 UNION ALL SELECT LEVEL + 1"
          " FROM ORACLE_CONNECT_BY WHERE " +
          condition_sql + ") SELECT LEVEL FROM ORACLE_CONNECT_BY)"));
}

// Rows beyond this level are never generated for a CONNECT BY over a table:
// the plant uses it to split text of at most 4000 characters into items.
constexpr int kMaxLevelOverTable = 4000;

void rewrite_connect_by_segment(Nodes& v, Segment seg) {
  std::size_t c = npos;
  // c is overwritten on each match, so only the last CONNECT BY in the segment is used.
  for (std::size_t i = seg.begin; i + 1 < seg.end; ++i)
    if (v[i].is("CONNECT") && v[i + 1].is("BY")) c = i;
  if (c == npos) return;
  for (std::size_t i = seg.begin; i < seg.end; ++i) {
    if (v[i].is("PRIOR")) unsupported("CONNECT BY PRIOR (hierarchical queries)");
    if (v[i].is("START") && i + 1 < seg.end && v[i + 1].is("WITH"))
      unsupported("CONNECT BY ... START WITH");
  }
  // The condition runs to GROUP, ORDER, HAVING, a ';' or the segment end.
  const std::size_t cond_end = clause_end(v, c + 2, seg.end, {"GROUP", "ORDER", "HAVING"});
  const Nodes cond(v.begin() + static_cast<std::ptrdiff_t>(c + 2),
                   v.begin() + static_cast<std::ptrdiff_t>(cond_end));
  const std::size_t from = find_word(v, "FROM", seg.begin, c);
  if (from == npos) unsupported("CONNECT BY without FROM");
  std::size_t where = find_word(v, "WHERE", from, c);
  const std::size_t from_end = where == npos ? c : where;
  // FROM DUAL alone means exactly one node between FROM and the WHERE or CONNECT.
  const bool on_dual = from_end == from + 2 && v[from + 1].is("DUAL");
  if (on_dual) {
    // The root row always comes out; each further level while the condition holds.
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(c),
            v.begin() + static_cast<std::ptrdiff_t>(cond_end));
    // The CONNECT BY clause is removed and DUAL becomes the series, whose column LEVEL the select
    // list then reads. The condition is checked for the level being added, so each step happens
    // only while it holds.
    v[from + 1] = level_series(nodes_text(next_level(cond)));
    return;
  }
  // Over a table: each row is repeated for the levels where the condition
  // holds (the plant's conditions hold up to some level and then stop).
  Nodes filter{leaf(word("WHERE")), group_of({leaf(word("LEVEL")), leaf(symbol("=")),
                                              leaf(raw("1")), leaf(word("OR")), group_of(cond)})};
  filter[1].tok.space_before = true;
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(c),
          v.begin() + static_cast<std::ptrdiff_t>(cond_end));
  // An existing WHERE body is parenthesised and the filter is appended with AND, so an OR in that
  // body cannot capture it.
  if (where != npos) {
    filter[0] = leaf(word("AND"));
    Node old = group_of(Nodes(v.begin() + static_cast<std::ptrdiff_t>(where + 1),
                              v.begin() + static_cast<std::ptrdiff_t>(c)));
    old.tok.space_before = true;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(where + 1),
            v.begin() + static_cast<std::ptrdiff_t>(c));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(where + 1), old);
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(where + 2), filter.begin(), filter.end());
  } else {
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(c), filter.begin(), filter.end());
  }
  // Joins levels 1 to kMaxLevelOverTable as ORACLE_LEVELS. from_end still marks the end of the
  // FROM list, because every edit above lay at or after it. With no WHERE, the filter sits at that
  // same index and the series goes in front of it.
  Nodes series{leaf(symbol(",")), level_series("LEVEL < " + std::to_string(kMaxLevelOverTable)),
               leaf(word("ORACLE_LEVELS"))};
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(from_end), series.begin(), series.end());
}

// --- stand-in functions --------------------------------------------------------

void inline_functions(Nodes& v, const InlineFunction& inline_function) {
  // Each Routine node, with its argument group when one follows, is replaced by a parenthesised
  // group holding what inline_function returns for its name and arguments.
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i].group || v[i].tok.kind != TokenKind::Routine) continue;
    std::vector<Nodes> args;
    std::size_t consumed = 1;
    if (i + 1 < v.size() && v[i + 1].group) {
      args = split_commas(v[i + 1].kids);
      // split_commas of empty parentheses gives one empty argument. It is cleared so that f() and
      // f both pass no arguments.
      if (args.size() == 1 && args[0].empty()) args.clear();
      consumed = 2;
    }
    // The increment then moves past the new group; its contents are reached when rewrite_tree
    // recurses into groups.
    Nodes body = inline_function(v[i].tok.text, std::move(args));
    Node g = group_of(std::move(body));
    g.tok.space_before = true;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i),
            v.begin() + static_cast<std::ptrdiff_t>(i + consumed));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), g);
    // TABLE((SELECT ...)) is the sub-query itself.
  }
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    // Inlining inside TABLE's group first lets TABLE(f(x)) reach the shape tested next: a group
    // whose only child is a group.
    if (v[i].is("TABLE") && v[i + 1].group) inline_functions(v[i + 1].kids, inline_function);
    if (v[i].is("TABLE") && v[i + 1].group && v[i + 1].kids.size() == 1 && v[i + 1].kids[0].group) {
      Node inner = v[i + 1].kids[0];
      inner.tok.space_before = true;
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i),
              v.begin() + static_cast<std::ptrdiff_t>(i + 2));
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), inner);
    }
  }
}

}  // namespace

// Splits at commas at this level only, since a group is one node. It returns at least one list: an
// empty input gives one empty list, and 'a,,b' gives an empty middle one.
std::vector<Nodes> split_commas(const Nodes& nodes) {
  std::vector<Nodes> out(1);
  for (const Node& n : nodes) {
    if (n.is_symbol(",")) {
      out.emplace_back();
    } else {
      out.back().push_back(n);
    }
  }
  return out;
}

// Uses a stack of sibling lists. '(' opens a new list and ')' closes it into a group node whose
// token is the '(' itself, so its spacing survives emit_nodes. 'f(a, (b))' gives f, then a group
// holding a, ',' and a group holding b.
Nodes build_tree(const std::vector<Token>& tokens) {
  std::vector<Nodes> stack(1);
  std::vector<Token> opens;
  for (const Token& t : tokens) {
    if (t.is_symbol("(")) {
      opens.push_back(t);
      stack.emplace_back();
    } else if (t.is_symbol(")")) {
      // An unmatched ')' or an unclosed '(' throws the error Oracle reports, as a Database error
      // rather than Unsupported.
      if (opens.empty())
        throw Error(Error::Kind::Database, "ORA-00933: SQL command not properly ended");
      Node g;
      g.group = true;
      g.tok = opens.back();
      g.kids = std::move(stack.back());
      opens.pop_back();
      stack.pop_back();
      stack.back().push_back(std::move(g));
    } else {
      stack.back().push_back(leaf(t));
    }
  }
  if (!opens.empty()) throw Error(Error::Kind::Database, "ORA-00907: missing right parenthesis");
  return std::move(stack[0]);
}

// Each node emits its token. A group then emits its children and a closing ')' with no spacing of
// its own.
void emit_nodes(const Nodes& nodes, std::string& out) {
  for (const Node& n : nodes) {
    emit_token(n.tok, out);
    if (n.group) {
      emit_nodes(n.kids, out);
      out += ')';
    }
  }
}

// The order matters. Functions are inlined first so their bodies take every later rewrite. LISTAGG
// and TRIM come before the recursion so their new groups are rewritten by it. DECODE comes after
// it so its arguments are final.
void rewrite_tree(Nodes& v, const InlineFunction& inline_function) {
  inline_functions(v, inline_function);
  rewrite_listagg(v);
  rewrite_trim(v);
  for (Node& n : v)
    if (n.group) rewrite_tree(n.kids, inline_function);
  rewrite_decode(v);
  // Later segments first, so that the positions of earlier ones stay valid.
  std::vector<Segment> segs = segments(v);
  for (std::size_t k = segs.size(); k-- > 0;) rewrite_connect_by_segment(v, segs[k]);
  // Segments are recomputed because the CONNECT BY rewrite inserts and removes nodes.
  segs = segments(v);
  for (std::size_t k = segs.size(); k-- > 0;) rewrite_outer_join_segment(v, segs[k]);
  rewrite_rownum(v);
  rewrite_null_order(v);
  // Division precedes ||. The concat rewrite moves terms into new groups that this level does not
  // revisit, and the inserted '* 1.0 / ORACLE_DIVISOR(...)' stays inside one multiplicative term
  // of a chain.
  rewrite_division(v);
  rewrite_concat(v);
}

}  // namespace db::sqlite
