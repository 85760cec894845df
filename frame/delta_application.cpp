// The delta application frame of ApplyChanges.
#include "frame/delta_application.h"

#include <nlohmann/json.hpp>

#include "frame/change_applier.h"
#include "frame/error.h"
#include "frame/table_list_codec.h"

namespace frame {

std::string error_list_message(const std::vector<std::string>& lines) {
  std::string message;
  for (const auto& line : lines) message += line + "\r\n";
  return message;
}

void apply_delta_list(ModuleConnection& module_connection, const Argument& delta_list,
                      const std::vector<DeltaEntry>& accepted, const DeltaPolicy& policy,
                      CallContext& call) {
  db::Connection* connection = nullptr;
  try {
    connection = &module_connection.get();
    CodecLimits limits;
    limits.max_inflated_bytes = call.settings().limits.max_table_bytes;
    const TableList deltas =
        delta_list.json() ? table_list_from_json(*delta_list.json(), limits) : TableList{};
    // Everything is decoded and checked before the first statement runs.
    std::vector<std::pair<const DeltaEntry*, const Table*>> plan;
    for (const auto& entry : deltas) {
      const DeltaEntry* match = nullptr;
      for (const auto& a : accepted)
        if (a.name == entry.name) match = &a;
      if (!match) {
        if (!policy.unknown_entry_message.empty())
          throw Error(policy.unknown_entry_message, ErrorKind::BadArgument);
        continue;
      }
      if (!match->refused_message.empty())
        throw Error(match->refused_message, ErrorKind::BadArgument);
      plan.emplace_back(match, &entry.table);
    }
    std::vector<ChangeApplier> appliers;
    appliers.reserve(plan.size());
    for (const auto& [entry, table] : plan) {
      appliers.emplace_back(*connection, *entry->query);
      appliers.back().validate(*table);
    }

    connection->start_transaction();
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const auto& [entry, table] = plan[i];
      if (entry->before) entry->before(*connection, *table, call);
      std::vector<std::string> lines;
      for (const auto& failure : appliers[i].apply(*table)) lines.push_back(failure.line());
      if (!lines.empty()) throw Error(error_list_message(lines), ErrorKind::Conflict);
      if (entry->after) entry->after(*connection, *table, call);
    }
    connection->commit();
  } catch (const std::exception& e) {
    if (connection) connection->rollback_all();
    call.mark_failed(message_of(e), "application/json;charset=UTF-8");
    if (policy.raise_again) throw;
  }
}

}  // namespace frame
