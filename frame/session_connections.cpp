// The set of a session's module connections.
#include "frame/session_connections.h"

#include <algorithm>

#include "frame/module_connection.h"

namespace frame {

// Holds only raw pointers and owns no connection; duplicates are not checked here.
void SessionConnections::add(ModuleConnection* connection) {
  std::lock_guard lock(mutex_);
  members_.push_back(connection);
}

void SessionConnections::remove(ModuleConnection* connection) {
  std::lock_guard lock(mutex_);
  // The erase-remove idiom drops every entry equal to the pointer, including any duplicates.
  members_.erase(std::remove(members_.begin(), members_.end(), connection), members_.end());
}

// The mutex is held while each connection decides, so add or remove from another thread waits
// until the pass ends.
std::size_t SessionConnections::close_idle() {
  std::lock_guard lock(mutex_);
  std::size_t closed = 0;
  for (ModuleConnection* connection : members_)
    if (connection->close_if_idle()) ++closed;
  return closed;
}

std::size_t SessionConnections::open_count() const {
  std::lock_guard lock(mutex_);
  // Counts the connections open at this moment, under the same lock.
  return static_cast<std::size_t>(std::count_if(
      members_.begin(), members_.end(), [](const ModuleConnection* c) { return c->is_open(); }));
}

}  // namespace frame
