// TMarvane, the general services: login, company, sequences, the database
// clock, the server's printers, the print-server relay and notifications.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/service.h"

namespace services {

class TMarvane : public frame::ServiceModule {
 public:
  explicit TMarvane(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  // Login and company (the session's credentials and chosen plant).
  void LoginMarvane(const std::string& username, const std::string& password);
  void LoginMarvaneDesktop(const std::string& username, const std::string& password,
                           const std::string& database);
  frame::ResultList GetEmpresa();
  nlohmann::ordered_json Empresas();
  void SetEmpresa(const std::string& codigo_empresa);

  // Utilities.
  double NextVal(const std::string& sequence_name);
  std::string GetDate();
  std::string GetTimeStamp();
  std::string GetPrinters();
  std::string DoPrintServer(const nlohmann::ordered_json& json_print, frame::CallContext& call);

  // The notification queue: stores one notification (and its attachment).
  nlohmann::ordered_json updateNotificacao(const nlohmann::ordered_json& mensagem,
                                           frame::CallContext& call);

 private:
  // New credentials for the session, proved at once by reconnecting.
  void login(const std::string& database, const std::string& username, const std::string& password);
  // The database clock read by one statement, as a date-time.
  db::DateTime database_clock(const char* sql);
  // Appends one row to a queue query and stores it; throws the database's
  // message when the row is refused.
  void store_queue_row(frame::Query& query, std::vector<db::Value> values);
  std::int64_t store_notification(const nlohmann::ordered_json& mensagem);

  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

}  // namespace services
