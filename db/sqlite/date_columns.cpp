// Date typing of query results over the parenthesis tree of the Oracle text:
// each select-list item is typed by its expression, column references by the
// tables and inline views of its FROM clause (and of the enclosing queries).
#include "db/sqlite/date_columns.h"

#include <memory>
#include <utility>
#include <vector>

#include "db/ascii_case.h"
#include "db/error.h"
#include "db/sqlite/dialect_tree.h"
#include "db/sqlite/sql_tokenizer.h"

namespace db::sqlite {

namespace {

using Columns = std::vector<std::pair<std::string, bool>>;  // in select-list order

// A node list is a query when its first node is SELECT or WITH; a parenthesised group is not
// unwrapped here.
bool starts_query(const Nodes& v) {
  return !v.empty() && (v[0].is("SELECT") || v[0].is("WITH"));
}

// Words that end a FROM clause.
bool ends_from(const Node& n) {
  // Only bare words count: a group, or a quoted name spelled like one of these, does not end the
  // FROM clause.
  static const std::set<std::string> words = {"WHERE", "GROUP", "HAVING", "ORDER",     "CONNECT",
                                              "START", "UNION", "MINUS",  "INTERSECT", "EXCEPT",
                                              "FOR",   "FETCH", "OFFSET", "MODEL"};
  return !n.group && n.tok.kind == TokenKind::Word && words.count(n.tok.text) > 0;
}
bool is_join_word(const Node& n) {
  // read_from starts a new source at each of these, and ON or USING begin a condition that it
  // skips.
  static const std::set<std::string> words = {"JOIN", "LEFT",  "RIGHT", "INNER", "OUTER",
                                              "FULL", "CROSS", "ON",    "USING", "NATURAL"};
  return !n.group && n.tok.kind == TokenKind::Word && words.count(n.tok.text) > 0;
}
bool is_set_operator(const Node& n) {
  // query() splits its node list into branches at each of these.
  return n.is("UNION") || n.is("MINUS") || n.is("INTERSECT") || n.is("EXCEPT");
}
// Words that can never be an alias.
bool is_reserved(const Node& n) {
  // END, NULL, SYSDATE, ROWNUM and LEVEL are listed so they are never taken as aliases, though
  // ends_operand still lets them end an operand.
  static const std::set<std::string> words = {
      "END",    "NULL",    "AND",      "OR",      "NOT",    "THEN",  "ELSE",   "WHEN",  "CASE",
      "FROM",   "WHERE",   "AS",       "IS",      "IN",     "LIKE",  "BY",     "ASC",   "DESC",
      "PRIOR",  "ALL",     "DISTINCT", "SELECT",  "ON",     "JOIN",  "LEFT",   "RIGHT", "INNER",
      "OUTER",  "FULL",    "CROSS",    "USING",   "WITH",   "UNION", "MINUS",  "GROUP", "ORDER",
      "HAVING", "CONNECT", "START",    "SYSDATE", "ROWNUM", "LEVEL", "NATURAL"};
  return !n.group && n.tok.kind == TokenKind::Word && words.count(n.tok.text) > 0;
}
bool is_name(const Node& n) {
  // Plain or double-quoted identifiers; a group is never a name.
  return !n.group && (n.tok.kind == TokenKind::Word || n.tok.kind == TokenKind::Quoted);
}
// True when the node can be the last node of an operand (so that a + or -
// after it is binary, and a name after it is an alias).
bool ends_operand(const Node& n) {
  // A group ends an operand, so in "(a) - b" the minus is binary; symbols never end one, and
  // literals and other tokens always do.
  if (n.group) return true;
  switch (n.tok.kind) {
    case TokenKind::Word:
      return !is_reserved(n) || n.is("END") || n.is("NULL") || n.is("SYSDATE") || n.is("ROWNUM") ||
             n.is("LEVEL");
    case TokenKind::Symbol:
      return false;
    default:
      return true;
  }
}

// One FROM source: table points into data returned by the lookup, and view owns kinds typed from a
// subquery; neither is set for TABLE(...) or an unknown name.
struct Source {
  std::string alias;                        // upper case
  const TableColumnKinds* table = nullptr;  // a table or view of the database
  std::shared_ptr<TableColumnKinds> view;   // an inline view or a WITH query

  // Null when the source has no known columns or lacks this one; otherwise points at whether the
  // column is a date.
  const bool* kind_of(const std::string& column) const {
    const TableColumnKinds* kinds = table ? table : view.get();
    if (!kinds) return nullptr;
    auto it = kinds->find(column);
    return it == kinds->end() ? nullptr : &it->second;
  }
};

// Subqueries get their own Scope whose outer points at the enclosing one, so column and WITH
// lookups fall back outward.
struct Scope {
  const Scope* outer = nullptr;
  std::vector<Source> sources;
  std::map<std::string, std::shared_ptr<TableColumnKinds>> with_queries;

  // The innermost WITH query of this name wins over any of the same name further out.
  std::shared_ptr<TableColumnKinds> with_query(const std::string& name) const {
    for (const Scope* s = this; s; s = s->outer) {
      auto it = s->with_queries.find(name);
      if (it != s->with_queries.end()) return it->second;
    }
    return nullptr;
  }
};

// A name repeated in the list is a date when any of its occurrences is one.
std::shared_ptr<TableColumnKinds> as_kinds(const Columns& columns) {
  auto kinds = std::make_shared<TableColumnKinds>();
  for (const auto& [name, date] : columns) (*kinds)[name] = (*kinds)[name] || date;
  return kinds;
}

// Walks the node tree recursively; only a reference to the lookup is kept, so the lookup must
// outlive the Typer.
class Typer {
 public:
  explicit Typer(const ColumnKindLookup& lookup) : lookup_(lookup) {}

  // The result columns of a query (SELECT ..., WITH ..., or either in parentheses).
  Columns query(const Nodes& q, const Scope* outer) {
    // Unwraps one level of parentheses without counting depth.
    if (q.size() == 1 && q[0].group) return query(q[0].kids, outer);
    // A throw reaches only date_result_columns, which drops the whole Typer, so depth_ is not
    // restored on that path.
    if (++depth_ > 64) throw Error(Error::Kind::Unsupported, "query nested too deep");
    Scope with;
    with.outer = outer;
    std::size_t start = 0;
    if (!q.empty() && q[0].is("WITH")) {
      std::size_t i = 1;
      // Each WITH entry is typed in the scope being built, so a later entry can use an earlier
      // one; a malformed entry stops the list, and the main query starts where reading stopped.
      while (i < q.size() && !q[i].is("SELECT") && !q[i].group) {
        // name [(columns)] AS (query) [,]
        if (!is_name(q[i])) break;
        const std::string name = upper(q[i].tok.text);
        std::size_t j = i + 1;
        // A group that is not a query is the optional column list; its names are skipped, so the
        // WITH query keeps the names of its own select list.
        if (j < q.size() && q[j].group && !starts_query(q[j].kids)) ++j;  // a column list
        if (j < q.size() && q[j].is("AS")) ++j;
        if (j >= q.size() || !q[j].group) break;
        with.with_queries[name] = as_kinds(query(q[j].kids, &with));
        i = j + 1;
        if (i < q.size() && q[i].is_symbol(",")) ++i;
      }
      start = i;
    }
    // Branches of UNION, MINUS, INTERSECT: a column is a date when any branch makes it one.
    Columns result;
    bool first = true;
    std::size_t b = start;
    // Runs to q.size() inclusive so that the last branch is closed at the end; A UNION ALL B gives
    // branches A and "ALL B", whose leading ALL is dropped.
    for (std::size_t i = start; i <= q.size(); ++i) {
      if (i < q.size() && !is_set_operator(q[i])) continue;
      Nodes branch(q.begin() + static_cast<std::ptrdiff_t>(b),
                   q.begin() + static_cast<std::ptrdiff_t>(i));
      while (!branch.empty() && branch[0].is("ALL")) branch.erase(branch.begin());
      Columns c = branch.size() == 1 && branch[0].group ? query(branch[0].kids, &with)
                                                        : block(branch, &with);
      if (first) {
        result = std::move(c);
        first = false;
      } else if (c.size() == result.size()) {
        for (std::size_t k = 0; k < c.size(); ++k)
          result[k].second = result[k].second || c[k].second;
      }
      b = i + 1;
    }
    --depth_;
    return result;
  }

  // Tried in order: parentheses, leading signs, binary arithmetic, * or /, CASE, typed literals,
  // clock words, function calls, and finally column references.
  bool is_date(const Nodes& e, const Scope& scope) {
    if (e.empty()) return false;
    if (e.size() == 1 && e[0].group) {
      // A scalar subquery is a date when its first column is.
      if (starts_query(e[0].kids)) {
        const Columns c = query(e[0].kids, &scope);
        return !c.empty() && c[0].second;
      }
      return is_date(e[0].kids, scope);
    }
    std::size_t from = 0;
    while (from < e.size() && (e[from].is_symbol("+") || e[from].is_symbol("-"))) ++from;
    // Unary signs at the front are stripped and the rest typed, so -(d) types like (d).
    if (from > 0)
      return is_date(Nodes(e.begin() + static_cast<std::ptrdiff_t>(from), e.end()), scope);
    // Concatenation gives text; a product or quotient a number; date - date
    // a number of days; date +/- days a date.
    std::vector<std::pair<int, Nodes>> terms(1, {1, {}});
    // Splits at binary + and - outside any CASE into signed terms; a sign at the start or after an
    // operator stays inside its term.
    bool arithmetic = false;
    for (std::size_t i = 0; i < e.size(); ++i) {
      const Node& n = e[i];
      if (n.is_symbol("||")) return false;
      // A sign is binary only after something that ends an operand, so in "a * -b" the minus stays
      // with b.
      const bool binary_sign = (n.is_symbol("+") || n.is_symbol("-")) && i > 0 &&
                               ends_operand(e[i - 1]) && case_depth(e, i) == 0;
      if (binary_sign) {
        terms.push_back({n.is_symbol("-") ? -1 : 1, {}});
        arithmetic = true;
        continue;
      }
      terms.back().second.push_back(n);
    }
    if (arithmetic) {
      int dates = 0;
      for (const auto& [sign, term] : terms)
        if (is_date(term, scope)) dates += sign;
      // Sums the signs of the date terms: d + 1 gives 1 and is a date, d2 - d1 gives 0 and is a
      // number, d1 + d2 gives 2 and is not a date.
      return dates == 1;
    }
    // Only top-level nodes are searched, so a * or / inside parentheses does not count here.
    for (const Node& n : e)
      if (n.is_symbol("*") || n.is_symbol("/")) return false;
    if (e[0].is("CASE")) return case_is_date(e, scope);
    // A DATE or TIMESTAMP keyword followed by a string literal is a typed literal.
    if (e.size() == 2 && (e[0].is("DATE") || e[0].is("TIMESTAMP")) &&
        e[1].tok.kind == TokenKind::String)
      return true;
    if (e.size() == 1 &&
        (e[0].is("SYSDATE") || e[0].is("SYSTIMESTAMP") || e[0].is("CURRENT_DATE") ||
         e[0].is("CURRENT_TIMESTAMP") || e[0].is("LOCALTIMESTAMP")))
      return true;
    // A word followed by a group is a function call; nodes after the group, such as an OVER
    // clause, are not looked at.
    if (e.size() >= 2 && e[0].tok.kind == TokenKind::Word && !e[0].group && e[1].group)
      return call_is_date(e[0].tok.text, e[1].kids, scope);
    // A column: name, alias.name or schema.table.name.
    std::vector<std::string> parts;
    // Even positions must be names and odd ones dots; an even node count means a trailing dot and
    // is refused.
    for (std::size_t i = 0; i < e.size(); ++i) {
      if (i % 2 == 0) {
        if (!is_name(e[i])) return false;
        parts.push_back(upper(e[i].tok.text));
      } else if (!e[i].is_symbol(".")) {
        return false;
      }
    }
    if (parts.empty() || e.size() % 2 == 0) return false;
    return column_is_date(parts, scope);
  }

 private:
  // CASE nesting at position i of a flat node list (CASE is not a group).
  static int case_depth(const Nodes& e, std::size_t i) {
    // Counts CASE minus END before position i, so a sign inside a CASE branch does not split the
    // outer expression.
    int depth = 0;
    for (std::size_t k = 0; k < i; ++k) {
      if (e[k].is("CASE")) ++depth;
      if (e[k].is("END") && depth > 0) --depth;
    }
    return depth;
  }

  // Only the THEN and ELSE results of the outer CASE count; WHEN conditions are not collected, and
  // nested CASEs stay whole inside the result being gathered.
  bool case_is_date(const Nodes& e, const Scope& scope) {
    // The results after THEN and ELSE of the outermost CASE.
    int depth = 0;
    bool in_result = false;
    Nodes result;
    bool any = false;
    for (std::size_t i = 0; i < e.size(); ++i) {
      const Node& n = e[i];
      if (n.is("CASE")) {
        ++depth;
        if (depth == 1) continue;
      }
      if (n.is("END")) {
        --depth;
        if (depth == 0) {
          // The last result before END is typed here, since no further THEN, ELSE or WHEN closes
          // it.
          if (in_result) any = any || is_date(result, scope);
          break;
        }
      }
      if (depth == 1 && (n.is("WHEN") || n.is("THEN") || n.is("ELSE"))) {
        if (in_result) any = any || is_date(result, scope);
        result.clear();
        in_result = n.is("THEN") || n.is("ELSE");
        continue;
      }
      if (in_result) result.push_back(n);
    }
    return any;
  }

  bool call_is_date(const std::string& name, const Nodes& kids, const Scope& scope) {
    // Aggregate modifiers are stripped, so MAX(DISTINCT d) is typed by d.
    std::vector<Nodes> args = split_commas(kids);
    for (Nodes& a : args)
      while (!a.empty() && (a[0].is("DISTINCT") || a[0].is("ALL") || a[0].is("UNIQUE")))
        a.erase(a.begin());
    auto arg = [&](std::size_t i) { return i < args.size() && is_date(args[i], scope); };
    auto any_of = [&](std::size_t from, std::size_t step) {
      for (std::size_t i = from; i < args.size(); i += step)
        if (arg(i)) return true;
      return false;
    };
    // always: a date whatever the arguments; first: a date when the first argument is; any: a date
    // when any argument is.
    static const std::set<std::string> always = {"TO_DATE",  "ADD_MONTHS",   "LAST_DAY",
                                                 "NEXT_DAY", "TO_TIMESTAMP", "NEW_TIME"};
    static const std::set<std::string> first = {
        "TRUNC",       "ROUND",      "MAX",       "MIN",       "LAG",    "LEAD",
        "FIRST_VALUE", "LAST_VALUE", "NTH_VALUE", "ANY_VALUE", "MEDIAN", "NULLIF"};
    static const std::set<std::string> any = {"NVL", "COALESCE", "GREATEST", "LEAST"};
    if (always.count(name)) return true;
    if (first.count(name)) return arg(0);
    if (any.count(name)) return any_of(0, 1);
    // NVL2 returns its second or third argument, so the first is not looked at.
    if (name == "NVL2") return arg(1) || arg(2);
    // DECODE(x, s1, r1, s2, r2, default): results sit at indexes 2, 4, ...; with an even count the
    // last argument is the default, e.g. index 5 of 6 arguments.
    if (name == "DECODE") {
      if (args.size() < 3) return false;
      if (any_of(2, 2)) return true;
      return args.size() % 2 == 0 && arg(args.size() - 1);
    }
    if (name == "CAST") {
      // The first AS inside CAST gives the target type; only DATE and TIMESTAMP make a date.
      for (std::size_t i = 0; i + 1 < kids.size(); ++i)
        if (kids[i].is("AS")) return kids[i + 1].is("DATE") || kids[i + 1].is("TIMESTAMP");
    }
    return false;
  }

  // The inner scope is searched first. Unqualified, the first source knowing the column decides.
  // Qualified by the part before the column, only sources with that alias count, and one lacking
  // the column ends the search as not a date.
  bool column_is_date(const std::vector<std::string>& parts, const Scope& scope) {
    const std::string& column = parts.back();
    const std::string qualifier = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
    for (const Scope* s = &scope; s; s = s->outer) {
      for (const Source& src : s->sources) {
        if (!qualifier.empty() && src.alias != qualifier) continue;
        if (const bool* date = src.kind_of(column)) return *date;
        if (!qualifier.empty()) return false;
      }
    }
    return false;
  }

  // One SELECT ... FROM ... of a query.
  Columns block(const Nodes& q, const Scope* outer) {
    Columns out;
    std::size_t i = 0;
    if (i >= q.size() || !q[i].is("SELECT")) return out;
    ++i;
    while (i < q.size() && (q[i].is("DISTINCT") || q[i].is("UNIQUE") || q[i].is("ALL"))) ++i;
    // from stops at FROM or at the first word that ends a clause; end is where the FROM clause
    // stops.
    std::size_t from = i;
    while (from < q.size() && !q[from].is("FROM") && !ends_from(q[from])) ++from;
    std::size_t end = from < q.size() && q[from].is("FROM") ? from + 1 : from;
    while (end < q.size() && !ends_from(q[end])) ++end;
    Scope scope;
    scope.outer = outer;
    // Sources are read before the select list, so items can be typed against them.
    if (from < q.size() && q[from].is("FROM"))
      read_from(Nodes(q.begin() + static_cast<std::ptrdiff_t>(from + 1),
                      q.begin() + static_cast<std::ptrdiff_t>(end)),
                scope);
    // Each item is a copy, so its trailing alias nodes can be popped.
    for (Nodes item : split_commas(Nodes(q.begin() + static_cast<std::ptrdiff_t>(i),
                                         q.begin() + static_cast<std::ptrdiff_t>(from)))) {
      if (item.empty()) continue;
      // * expands every source in FROM order, alias.* only sources with that alias; a source with
      // no known columns adds nothing.
      if (item.size() == 1 && item[0].is_symbol("*")) {
        for (const Source& src : scope.sources) append_all(src, out);
        continue;
      }
      if (item.size() == 3 && item[2].is_symbol("*") && item[1].is_symbol(".")) {
        const std::string alias = upper(item[0].tok.text);
        for (const Source& src : scope.sources)
          if (src.alias == alias) append_all(src, out);
        continue;
      }
      std::string name;
      // A trailing name is an alias after AS, or after anything other than a dot that ends an
      // operand: in "t.c d" d is the alias, in "t.c" c is not.
      if (item.size() >= 2 && is_name(item.back()) && !is_reserved(item.back())) {
        const Node& before = item[item.size() - 2];
        if (before.is("AS") || (ends_operand(before) && !before.is_symbol("."))) {
          // Quoted aliases keep their spelling; plain ones are upper-cased like unquoted names.
          name = item.back().tok.kind == TokenKind::Quoted ? item.back().tok.text
                                                           : upper(item.back().tok.text);
          item.pop_back();
          if (!item.empty() && item.back().is("AS")) item.pop_back();
        }
      }
      if (name.empty()) {
        // Without an alias, a plain or dotted column takes its last name, and any other expression
        // takes the text emit_nodes writes for it.
        if (is_name(item.back()) && (item.size() == 1 || item[item.size() - 2].is_symbol(".")))
          name = upper(item.back().tok.text);
        else
          emit_nodes(item, name);
      }
      out.emplace_back(name, is_date(item, scope));
    }
    return out;
  }

  static void append_all(const Source& src, Columns& out) {
    const TableColumnKinds* kinds = src.table ? src.table : src.view.get();
    if (!kinds) return;
    for (const auto& [name, date] : *kinds) out.emplace_back(name, date);
  }

  // FROM a, b c, (SELECT ...) d, x JOIN y ON ...: the sources and their aliases.
  void read_from(const Nodes& v, Scope& scope) {
    // One node list per source, split at commas and join words; ON and USING conditions are
    // dropped up to the next comma or join word.
    std::vector<Nodes> refs(1);
    bool in_condition = false;
    for (const Node& n : v) {
      if (n.is_symbol(",")) {
        refs.emplace_back();
        in_condition = false;
        continue;
      }
      if (n.is("ON") || n.is("USING")) {
        in_condition = true;
        continue;
      }
      if (is_join_word(n)) {
        if (!refs.back().empty()) refs.emplace_back();
        in_condition = false;
        continue;
      }
      if (!in_condition) refs.back().push_back(n);
    }
    for (const Nodes& r : refs) {
      if (r.empty()) continue;
      Source src;
      std::size_t next = 1;
      if (r[0].group) {
        // A subquery in FROM is typed in the enclosing query's scope, so it cannot see its sibling
        // sources; a group that is not a query leaves the source without columns.
        if (starts_query(r[0].kids)) src.view = as_kinds(query(r[0].kids, scope.outer));
      } else if (r[0].is("TABLE") && r.size() > 1 && r[1].group) {
        // TABLE(...) gets no columns, only an alias when one follows.
        next = 2;
      } else if (is_name(r[0])) {
        // The lookup gets the name in lower case with its parts joined by dots: A.B becomes "a.b".
        std::string name = lower(r[0].tok.text);
        while (next + 1 < r.size() && r[next].is_symbol(".") && is_name(r[next + 1])) {
          name += "." + lower(r[next + 1].tok.text);
          next += 2;
        }
        // The default alias is the last part of the name, upper-cased; an alias that follows
        // replaces it.
        src.alias = upper(r[next - 1].tok.text);
        // Only an unqualified name can be a WITH query, and it wins over a database table of the
        // same name.
        if (name.find('.') == std::string::npos) src.view = scope.with_query(upper(name));
        if (!src.view) src.table = lookup_(name);
      }
      if (next < r.size() && r[next].is("AS")) ++next;
      if (next < r.size() && is_name(r[next]) && !is_reserved(r[next]))
        src.alias = upper(r[next].tok.text);
      scope.sources.push_back(std::move(src));
    }
  }

  const ColumnKindLookup& lookup_;
  // Current query nesting; above 64 the typing gives up with an Unsupported error.
  int depth_ = 0;
};

}  // namespace

// Drops trailing semicolons and outer parentheses, then answers the names of result columns typed
// as dates; a statement that starts with neither SELECT nor WITH gets an empty set.
std::set<std::string> date_result_columns(std::string_view sql, const ColumnKindLookup& lookup) {
  std::set<std::string> out;
  try {
    const Nodes tree = build_tree(tokenize(sql));
    Nodes q = tree;
    while (!q.empty() && q.back().is_symbol(";")) q.pop_back();
    while (q.size() == 1 && q[0].group) q = Nodes(q[0].kids);
    if (!starts_query(q)) return out;
    Typer typer(lookup);
    for (const auto& [name, date] : typer.query(q, nullptr))
      if (date) out.insert(name);
  } catch (const Error&) {
    // A statement the typing cannot read keeps the types the database gives.
  }
  return out;
}

}  // namespace db::sqlite
