// TMarvane, the general services.
#include "services/general/t_marvane.h"

#include <nlohmann/json.hpp>

#include "frame/label_printer.h"
#include "frame/print_server_relay.h"
#include "frame/regional.h"
#include "frame/sequence_name.h"
#include "services/general/t_marvane_queries.h"

namespace services {

using frame::Arguments;
using frame::CallContext;
using frame::ParamType;
using frame::Result;
using frame::ResultType;

TMarvane::TMarvane(frame::ModuleContext& context)
    : context_(context),
      connection_(context.session, context.settings),
      empresa_(marvane::qEmpresa, connection_),
      notificacao_(marvane::tNotificacao, connection_),
      notificacao_anexo_(marvane::tNotificacaoAnexo, connection_) {}

double TMarvane::NextVal(const std::string& sequence_name) {
  db::Connection& db = connection_.get();
  const std::string name = frame::checked_sequence_name(db, sequence_name);
  // Drawn outside any transaction: a value drawn is never given back.
  const db::ResultSet rs = db.query("SELECT " + name + ".NEXTVAL SEQUENCIA FROM DUAL");
  return rs.rows.at(0).at(0).as_double();
}

db::DateTime TMarvane::database_clock(const char* sql) {
  const db::ResultSet rs = connection_.get().query(sql);
  return rs.rows.at(0).at(0).converted_to(db::DataType::DateTime).datetime();
}

std::string TMarvane::GetDate() {
  return frame::format_datetime(database_clock("select trunc(sysdate) server_date from dual"),
                                context_.settings.regional);
}

std::string TMarvane::GetTimeStamp() {
  return frame::format_datetime(database_clock("select sysdate server_timestamp from dual"),
                                context_.settings.regional);
}

std::string TMarvane::GetPrinters() {
  std::string names;
  for (const auto& name : frame::LabelPrinter(context_.settings.cups_server).printers())
    names += name + "\r\n";
  return names;
}

std::string TMarvane::DoPrintServer(const frame::Argument& json_print, CallContext& call) {
  const std::string host = context_.session.get("printserver_host");
  const std::string port = context_.session.get("printserver_port");
  try {
    frame::relay_print_job(host, port, json_print.json() ? json_print.json()->dump() : "null");
  } catch (const std::exception& e) {
    // Not raised: the answer is made an error by hand, with a plain-text body.
    call.mark_failed("Server App Error (Do Print)", "application/json");
    call.set_raw_body("Print Server (" + host + ":" + port + "): " + e.what());
  }
  return "";
}

frame::ServerClass TMarvane::server_class() {
  const auto date = [](TMarvane& m, const Arguments&, CallContext&) -> Result {
    return m.GetDate();
  };
  const auto timestamp = [](TMarvane& m, const Arguments&, CallContext&) -> Result {
    return m.GetTimeStamp();
  };
  return frame::ServerClass{
      .name = "TMarvane",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TMarvane>(c); },
      .methods =
          {
              frame::method<TMarvane>(
                  "LoginMarvane",
                  {{"Username", ParamType::String}, {"Password", ParamType::String}},
                  ResultType::None,
                  [](TMarvane& m, const Arguments& a, CallContext&) -> Result {
                    m.LoginMarvane(a[0].text(), a[1].text());
                    return {};
                  }),
              frame::method<TMarvane>("LoginMarvaneDesktop",
                                      {{"Username", ParamType::String},
                                       {"Password", ParamType::String},
                                       {"Database", ParamType::String}},
                                      ResultType::None,
                                      [](TMarvane& m, const Arguments& a, CallContext&) -> Result {
                                        m.LoginMarvaneDesktop(a[0].text(), a[1].text(),
                                                              a[2].text());
                                        return {};
                                      }),
              frame::method<TMarvane>("GetEmpresa", {}, ResultType::ResultList,
                                      [](TMarvane& m, const Arguments&, CallContext&) -> Result {
                                        return m.GetEmpresa();
                                      }),
              frame::method<TMarvane>("Empresas", {}, ResultType::Json,
                                      [](TMarvane& m, const Arguments&, CallContext&) -> Result {
                                        return Result::json(m.Empresas());
                                      }),
              frame::method<TMarvane>("SetEmpresa", {{"CodigoEmpresa", ParamType::String}},
                                      ResultType::None,
                                      [](TMarvane& m, const Arguments& a, CallContext&) -> Result {
                                        m.SetEmpresa(a[0].text());
                                        return {};
                                      }),
              frame::method<TMarvane>("NextVal", {{"SequenceName", ParamType::String}},
                                      ResultType::Double,
                                      [](TMarvane& m, const Arguments& a, CallContext&) -> Result {
                                        return m.NextVal(a[0].text());
                                      }),
              frame::method<TMarvane>("GetDate", {}, ResultType::String, date),
              frame::method<TMarvane>("ServerDate", {}, ResultType::String, date),
              frame::method<TMarvane>("GetTimeStamp", {}, ResultType::String, timestamp),
              frame::method<TMarvane>("ServerTimestamp", {}, ResultType::String, timestamp),
              frame::method<TMarvane>("GetPrinters", {}, ResultType::String,
                                      [](TMarvane& m, const Arguments&, CallContext&) -> Result {
                                        return m.GetPrinters();
                                      }),
              frame::method<TMarvane>(
                  "DoPrintServer", {{"JSONPrint", ParamType::JsonObject}}, ResultType::String,
                  [](TMarvane& m, const Arguments& a, CallContext& c) -> Result {
                    return m.DoPrintServer(a[0], c);
                  }),
              frame::method<TMarvane>(
                  "updateNotificacao", {{"mensagem", ParamType::JsonObject}}, ResultType::Json,
                  [](TMarvane& m, const Arguments& a, CallContext& c) -> Result {
                    return Result::json(m.updateNotificacao(a[0], c));
                  }),
          },
  };
}

}  // namespace services
