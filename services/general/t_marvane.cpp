// TMarvane, the general services.
#include "services/general/t_marvane.h"

#include "frame/regional.h"
#include "frame/sequence_name.h"

namespace services {

using frame::Arguments;
using frame::CallContext;
using frame::ParamType;
using frame::Result;
using frame::ResultType;

TMarvane::TMarvane(frame::ModuleContext& context)
    : context_(context), connection_(context.session, context.settings) {}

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
              frame::method<TMarvane>("NextVal", {{"SequenceName", ParamType::String}},
                                      ResultType::Double,
                                      [](TMarvane& m, const Arguments& a, CallContext&) -> Result {
                                        return m.NextVal(a[0].text());
                                      }),
              frame::method<TMarvane>("GetDate", {}, ResultType::String, date),
              frame::method<TMarvane>("ServerDate", {}, ResultType::String, date),
              frame::method<TMarvane>("GetTimeStamp", {}, ResultType::String, timestamp),
              frame::method<TMarvane>("ServerTimestamp", {}, ResultType::String, timestamp),
          },
  };
}

}  // namespace services
