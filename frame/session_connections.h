// The database connections of one session's module instances, so that a
// session left idle can give its connections (two file descriptors and a page
// cache each) back without losing its modules: each connection opens again on
// its next use with the session's credentials.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace frame {

class ModuleConnection;

class SessionConnections {
 public:
  // A module connection joins its session's set for its whole life.
  void add(ModuleConnection* connection);
  void remove(ModuleConnection* connection);

  // Closes the open connections that hold no transaction; answers how many.
  // Only while no call of the session runs (the caller holds its call lock).
  std::size_t close_idle();
  std::size_t open_count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<ModuleConnection*> members_;
};

}  // namespace frame
