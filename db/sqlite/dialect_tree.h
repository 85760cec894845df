// Parenthesis tree over tokens, and the structural Oracle-to-SQLite
// rewrites that need it: outer joins written (+), ROWNUM limits, CONNECT BY
// row generators, LISTAGG, Oracle NULL ordering, || with NULL as empty text,
// and stand-in functions inlined as sub-queries.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/sqlite/sql_tokenizer.h"

namespace db::sqlite {

struct Node {
  Token tok;           // for a group, the "(" token
  bool group = false;  // a parenthesised group: kids hold its contents
  std::vector<Node> kids;

  bool is(std::string_view w) const { return !group && tok.is(w); }
  bool is_symbol(std::string_view s) const { return !group && tok.is_symbol(s); }
};
using Nodes = std::vector<Node>;

Nodes build_tree(const std::vector<Token>& tokens);
void emit_nodes(const Nodes& nodes, std::string& out);

// Expands a stand-in function call (a Routine token followed by its
// argument group) into the nodes that replace it.
using InlineFunction = std::function<Nodes(const std::string& name, std::vector<Nodes> args)>;

// Applies every structural rewrite to the nodes, depth first.
void rewrite_tree(Nodes& nodes, const InlineFunction& inline_function);

// Splits a node list at top-level commas.
std::vector<Nodes> split_commas(const Nodes& nodes);

}  // namespace db::sqlite
