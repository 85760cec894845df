// The delta application frame of ApplyChanges.
#include "frame/delta_application.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "frame/change_applier.h"
#include "frame/error.h"
#include "frame/memory_release.h"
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
  std::size_t decoded_bytes = 0;
  try {
    connection = &module_connection.get();
    CodecLimits limits;
    limits.max_inflated_bytes = call.settings().limits.max_table_bytes;
    const std::vector<EncodedEntry> entries =
        delta_list.json() ? encoded_entries(*delta_list.json()) : std::vector<EncodedEntry>{};
    // Everything is decoded and checked before the first statement runs; an
    // entry the module ignores is never decoded.
    std::vector<std::pair<const DeltaEntry*, Table>> plan;
    for (const auto& entry : entries) {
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
      // The inflate cap holds for the list as a whole: what one entry used
      // is not left for the next.
      if (decoded_bytes >= call.settings().limits.max_change_set_bytes)
        throw Error("Delta list: the change sets inflate past " +
                        std::to_string(call.settings().limits.max_change_set_bytes >> 20) +
                        " MiB in all",
                    ErrorKind::BadArgument);
      limits.max_inflated_bytes =
          std::min(call.settings().limits.max_table_bytes,
                   call.settings().limits.max_change_set_bytes - decoded_bytes);
      std::size_t inflated = 0;
      plan.emplace_back(match, decode_entry(entry, limits, &inflated));
      decoded_bytes += inflated;
    }
    // An entry with its own handler has no applier.
    std::vector<std::optional<ChangeApplier>> appliers(plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const auto& [entry, table] = plan[i];
      if (entry->check) entry->check(*connection, table);
      if (entry->instead) continue;
      appliers[i].emplace(*connection, *entry->query);
      appliers[i]->validate(table);
    }

    connection->start_transaction();
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const auto& [entry, table] = plan[i];
      if (entry->before) entry->before(*connection, table, call);
      if (entry->instead) {
        entry->instead(*connection, table, call);
      } else {
        std::vector<std::string> lines;
        for (const auto& failure : appliers[i]->apply(table)) lines.push_back(failure.line());
        if (!lines.empty()) throw Error(error_list_message(lines), ErrorKind::Conflict);
      }
      if (entry->after) entry->after(*connection, table, call);
    }
    connection->commit();
  } catch (const std::exception& e) {
    if (connection) connection->rollback_all();
    call.mark_failed(message_of(e), "application/json;charset=UTF-8");
    if (decoded_bytes >= kReleaseAfterBytes) release_free_memory();
    if (policy.raise_again) throw;
    return;
  }
  // The decoded rows are freed by now; give their memory back, not to the
  // worker thread's arena.
  if (decoded_bytes >= kReleaseAfterBytes) release_free_memory();
}

}  // namespace frame
