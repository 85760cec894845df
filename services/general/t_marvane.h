// TMarvane, the general services: login, company, sequences, the database
// clock, the server's printers, the print-server relay and notifications.
#pragma once

#include "frame/module_connection.h"
#include "frame/service.h"

namespace services {

class TMarvane : public frame::ServiceModule {
 public:
  explicit TMarvane(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  double NextVal(const std::string& sequence_name);
  std::string GetDate();
  std::string GetTimeStamp();
  std::string GetPrinters();
  std::string DoPrintServer(const frame::Argument& json_print, frame::CallContext& call);

 private:
  // The database clock read by one statement, as a date-time.
  db::DateTime database_clock(const char* sql);

  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

}  // namespace services
