// The statements of one service module, in one list. Each definition adds
// itself where it is written (next to the method body that runs it), so the
// list is complete without being kept by hand; the registry reaches it through
// ServerClass::queries, and the query check prepares every entry.
#pragma once

#include <deque>
#include <string_view>

#include "frame/query.h"

namespace frame {

class QueryCatalogue {
 public:
  // Keeps the definition for the program's life and answers it. Meant for
  // namespace-scope definitions:
  //   const frame::QueryDef& qEscala = abate::queries().add({.name = ..., .sql = ...});
  const QueryDef& add(QueryDef def) { return definitions_.emplace_back(std::move(def)); }

  const std::deque<QueryDef>& definitions() const { return definitions_; }
  const QueryDef* find(std::string_view name) const;  // exact name

 private:
  std::deque<QueryDef> definitions_;  // stable addresses: queries point at them
};

}  // namespace frame
