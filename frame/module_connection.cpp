// Per-instance database connection with the session's credentials.
#include "frame/module_connection.h"

namespace frame {

// Registers with the session's connection list, and the destructor removes it, so the list never
// points at a destroyed instance.
ModuleConnection::ModuleConnection(SessionData& session, const ServerSettings& settings)
    : session_(session), settings_(settings) {
  session_.connections().add(this);
}

ModuleConnection::~ModuleConnection() {
  session_.connections().remove(this);
}

std::string role_statement(const std::string& role_password) {
  std::string quoted = "\"";
  for (char c : role_password) {
    // Refusing these characters keeps the password inside the quoted identifier. The error uses
    // the Connect kind, so a bad setting fails like an open.
    if (c == '"' || c == '\0' || c == '\n' || c == '\r')
      throw db::Error(db::Error::Kind::Connect,
                      "The application role password in config.ini holds a character a role "
                      "password cannot hold");
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return "SET ROLE ZENDA_USER IDENTIFIED BY " + quoted;
}

db::Connection& ModuleConnection::get() {
  if (connection_) return *connection_;
  db::ConnectParams params{session_.get("database"), session_.get("username"),
                           session_.get("password")};
  // Both statements run on the local object before it is stored. If one throws, the connection is
  // dropped, connection_ stays empty, and the next get() retries.
  auto opened = db::connect(params, settings_.databases);
  opened->execute(role_statement(settings_.role_password));
  opened->execute("begin zenda.set_nls_parameters; end;");
  connection_ = std::move(opened);
  return *connection_;
}

void ModuleConnection::reconnect() {
  close();
  get();
}

void ModuleConnection::close() {
  connection_.reset();
}

bool ModuleConnection::close_if_idle() {
  // A connection inside a transaction is kept open; closing it would drop the uncommitted work.
  if (!connection_ || connection_->in_transaction()) return false;
  connection_.reset();
  return true;
}

}  // namespace frame
