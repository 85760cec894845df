// The database connection of one service-module instance. It has no
// credentials of its own: on first use it opens with the session's database
// alias, user name and password, enables the application role and sets the
// database session's language parameters; it then lives as long as the
// module instance. A failed open leaves it closed, and the next use tries
// again with the then-current session values. While its session is idle the
// session manager may close it; the next use then opens it again the same
// way, and the module keeps everything else it holds.
#pragma once

#include <memory>

#include "db/connection.h"
#include "frame/session_data.h"
#include "frame/settings.h"

namespace frame {

class ModuleConnection {
 public:
  ModuleConnection(SessionData& session, const ServerSettings& settings);
  ~ModuleConnection();
  ModuleConnection(const ModuleConnection&) = delete;
  ModuleConnection& operator=(const ModuleConnection&) = delete;

  // The open connection; opens it first when closed. Throws db::Error with the
  // database's message when the open or an after-connect statement fails.
  db::Connection& get();
  db::Connection* operator->() { return &get(); }

  // Closes and opens again with the current session values (login).
  void reconnect();
  void close();
  // Closes the connection unless it holds a transaction; true when it closed.
  bool close_if_idle();
  bool is_open() const { return connection_ != nullptr; }

 private:
  SessionData& session_;
  const ServerSettings& settings_;
  std::unique_ptr<db::Connection> connection_;
};

// The role statement run after every connect. The password comes from the
// settings; it is written as a quoted identifier so that no setting can change
// what the statement does.
std::string role_statement(const std::string& role_password);

}  // namespace frame
