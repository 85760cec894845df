// The per-session store of string values ("database", "username", "password",
// "printserver_host", "printserver_port", "codigo_empresa", ...). Absent keys
// read as empty strings. It also knows the session's module connections, so
// that an idle session can close them.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "frame/session_connections.h"

namespace frame {

class SessionData {
 public:
  std::string get(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
  }
  void set(std::string_view key, std::string value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
  }

  SessionConnections& connections() { return connections_; }

 private:
  SessionConnections connections_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace frame
