// The delta application frame of ApplyChanges: the change sets of a delta
// list applied entry by entry, in list order, inside one transaction, with
// the module's checks before and follow-up steps after each entry. Any error
// rolls everything back and marks the answer (status 500, the message as
// reason phrase); each module decides whether an unknown entry name is
// ignored or refused and whether the error is raised again or swallowed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/service.h"

namespace frame {

struct DeltaEntry {
  std::string name;  // compared exactly with the entry's name
  const QueryDef* query = nullptr;
  // Checks of the change set alone, run while the list is checked, before
  // the transaction starts: a change set they refuse stores nothing.
  std::function<void(db::Connection&, const Table&)> check;
  // Checks that raise an operator message, run before the entry's statements.
  std::function<void(db::Connection&, const Table&, CallContext&)> before;
  // Follow-up updates, run after the entry's statements succeeded.
  std::function<void(db::Connection&, const Table&, CallContext&)> after;
  // Set: the entry's rows are never applied through `query`; this handler
  // takes the decoded change set instead (each row posted as the module's own
  // operation), inside the list's transaction. `check`, `before` and `after`
  // still run around it; `query` may stay null.
  std::function<void(db::Connection&, const Table&, CallContext&)> instead;
  // Not empty: the name is known but this server cannot store the entry yet;
  // a list holding it fails with this message before anything is written.
  std::string refused_message;
};

struct DeltaPolicy {
  // Empty: entries with a name the module does not accept are ignored.
  std::string unknown_entry_message;
  // false: after rollback the error is swallowed and the body is {"result":[]}.
  bool raise_again = true;
};

void apply_delta_list(ModuleConnection& connection, const Argument& delta_list,
                      const std::vector<DeltaEntry>& accepted, const DeltaPolicy& policy,
                      CallContext& call);

// The error list as one message: each line "%s %s", ending with CR LF.
std::string error_list_message(const std::vector<std::string>& lines);

}  // namespace frame
