// Prepares every statement of the registered modules against a database and
// compares what each definition declares (fields, key fields, update table)
// with what the database says. Run by a test on the test plant database and
// by `tarvos --check-queries` on a configured one.
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "frame/service.h"

namespace frame {

struct QueryProblem {
  std::string module;   // "TAbate"
  std::string query;    // "qRegistroAbate"
  std::string message;  // the database's message, or what does not match
};

// One entry per failing statement check; empty when all pass.
std::vector<QueryProblem> check_queries(db::Connection& connection,
                                        const ServiceRegistry& registry);

// Checks one definition; the problems found, each as one line.
std::vector<std::string> check_query(db::Connection& connection, const QueryDef& def);

}  // namespace frame
