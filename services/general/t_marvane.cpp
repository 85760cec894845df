// TMarvane, the general services.
#include "services/general/t_marvane.h"

#include <nlohmann/json.hpp>

#include "frame/label_printer.h"
#include "frame/method_row.h"
#include "frame/print_server_relay.h"
#include "frame/regional.h"
#include "frame/sequence_name.h"
#include "services/general/t_marvane_queries.h"

namespace services {

using frame::CallContext;

frame::QueryCatalogue& marvane::queries() {
  static frame::QueryCatalogue catalogue;
  return catalogue;
}

// The base class receives a reference to connection_, which is constructed only after the base, so
// the base constructor must not use the connection.
TMarvane::TMarvane(frame::ModuleContext& context)
    : frame::ServiceModule(connection_),
      context_(context),
      connection_(context.session, context.settings) {}

// The first column of the first row is the value; at() throws if the sequence read returns no row.
double TMarvane::NextVal(const std::string& sequence_name) {
  // Drawn outside any transaction: a value drawn is never given back.
  const db::ResultSet rs = frame::next_sequence_value(connection_.get(), sequence_name);
  return rs.rows.at(0).at(0).as_double();
}

// Reads the first column of the first row and converts it to a date-time; an empty result makes
// at() throw.
db::DateTime TMarvane::database_clock(const char* sql) {
  const db::ResultSet rs = connection_.get().query(sql);
  return rs.rows.at(0).at(0).converted_to(db::DataType::DateTime).datetime();
}

// trunc(sysdate) drops the time of day, so the answer is the database server's date at midnight,
// formatted with the regional settings.
std::string TMarvane::GetDate() {
  return frame::format_datetime(database_clock("select trunc(sysdate) server_date from dual"),
                                context_.settings.regional);
}

std::string TMarvane::GetTimeStamp() {
  return frame::format_datetime(database_clock("select sysdate server_timestamp from dual"),
                                context_.settings.regional);
}

// Each printer name is followed by CRLF: printers "A" and "B" give "A\r\nB\r\n", and no printers
// give an empty string.
std::string TMarvane::GetPrinters() {
  std::string names;
  for (const auto& name : frame::LabelPrinter(context_.settings.cups_server).printers())
    names += name + "\r\n";
  return names;
}

// Host and port come from the session. On a relay failure the call is marked failed and given a
// text body, but the return value is empty either way.
std::string TMarvane::DoPrintServer(const nlohmann::ordered_json& json_print, CallContext& call) {
  const std::string host = context_.session.get("printserver_host");
  const std::string port = context_.session.get("printserver_port");
  try {
    frame::relay_print_job(host, port, json_print.dump());
  } catch (const std::exception& e) {
    // Not raised: the answer is made an error by hand, with a plain-text body.
    call.mark_failed("Server App Error (Do Print)", "application/json");
    call.set_raw_body("Print Server (" + host + ":" + port + "): " + e.what());
  }
  return "";
}

// GetDate and GetTimeStamp are each registered under two names. Each parameter list gives the
// order of the URL segments after the method name.
frame::ServerClass TMarvane::server_class() {
  using M = TMarvane;
  return frame::ServerClass{
      .name = "TMarvane",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TMarvane>(c); },
      .methods =
          {
              frame::method<&M::LoginMarvane>("LoginMarvane", {"Username", "Password"}),
              frame::method<&M::LoginMarvaneDesktop>("LoginMarvaneDesktop",
                                                     {"Username", "Password", "Database"}),
              frame::method<&M::GetEmpresa>("GetEmpresa"),
              frame::method<&M::Empresas>("Empresas"),
              frame::method<&M::SetEmpresa>("SetEmpresa", {"CodigoEmpresa"}),
              frame::method<&M::NextVal>("NextVal", {"SequenceName"}),
              frame::method<&M::GetDate>("GetDate"),
              frame::method<&M::GetDate>("ServerDate"),
              frame::method<&M::GetTimeStamp>("GetTimeStamp"),
              frame::method<&M::GetTimeStamp>("ServerTimestamp"),
              frame::method<&M::GetPrinters>("GetPrinters"),
              frame::method<&M::DoPrintServer>("DoPrintServer", {"JSONPrint"}),
              frame::method<&M::updateNotificacao>("updateNotificacao", {"mensagem"}),
          },
      .queries = &marvane::queries(),
  };
}

}  // namespace services
