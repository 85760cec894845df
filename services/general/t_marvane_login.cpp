// TMarvane: login and the company context of a session.
#include <nlohmann/json.hpp>

#include "db/ascii_case.h"
#include "frame/ini_file.h"
#include "services/general/t_marvane.h"
#include "services/general/t_marvane_queries.h"

namespace services {

namespace marvane {

// zenda.empresas_permitidas holds one row per database user and company; the
// connected user's rows are the ones that count.
const frame::QueryDef& qEmpresa = queries().add({
    .name = "qEmpresa",
    .sql = "select e.codigo_empresa, e.razao_social,\n"
           "       to_char(e.codigo_empresa,'FM00')|| ' - ' || e.nome_fantasia nome_fantasia\n"
           "  from zenda.empresas_permitidas t\n"
           "  join zenda_fis.empresa e on e.codigo_empresa = t.codigo_empresa\n"
           " where t.usuario = USER",
    .fields = {{.name = "CODIGO_EMPRESA", .type = db::DataType::Integer, .size = 38},
               {.name = "RAZAO_SOCIAL", .type = db::DataType::Text, .size = 60},
               {.name = "NOME_FANTASIA", .type = db::DataType::Text, .size = 66}},
});

}  // namespace marvane

void TMarvane::login(const std::string& database, const std::string& username,
                     const std::string& password) {
  // Stored before the reconnect: a refused pair stays in the session, so the
  // first connects of the other modules fail the same way until a good login.
  context_.session.set("database", database);
  context_.session.set("username", username);
  context_.session.set("password", password);
  connection_.reconnect();
}

void TMarvane::LoginMarvane(const std::string& username, const std::string& password) {
  // The alias comes from the settings file beside the module, read anew, as
  // at session opening (never from whatever directory the process runs in).
  const frame::IniFile settings(context_.settings.config_file);
  login(settings.get("Server", "Database"), username, password);
}

void TMarvane::LoginMarvaneDesktop(const std::string& username, const std::string& password,
                                   const std::string& database) {
  login(database, username, password);
}

frame::ResultList TMarvane::GetEmpresa() {
  frame::ResultList list;
  list.add(query(marvane::qEmpresa));
  return list;
}

nlohmann::ordered_json TMarvane::Empresas() {
  frame::Query& empresa = query(marvane::qEmpresa);
  empresa.open();
  const frame::Table& table = empresa.table();
  auto companies = nlohmann::ordered_json::array();
  for (const auto& row : table.rows) {
    nlohmann::ordered_json company = nlohmann::ordered_json::object();
    for (std::size_t c = 0; c < table.fields.size(); ++c) {
      const frame::Field& field = table.fields[c];
      const std::string member = db::lower(field.name);
      const db::Value& value = row.current[c];
      if (field.type == db::DataType::Text)
        company[member] = value.is_null() ? std::string() : value.as_text();
      else if (value.is_null())
        company[member] = nullptr;
      else if (value.is_integer())
        company[member] = value.integer();
      else if (const double d = value.as_double();
               d == static_cast<double>(static_cast<std::int64_t>(d)))
        company[member] = static_cast<std::int64_t>(d);  // a whole number stays whole
      else
        company[member] = d;
    }
    companies.push_back(std::move(company));
  }
  return companies;
}

void TMarvane::SetEmpresa(const std::string& codigo_empresa) {
  context_.session.set("codigo_empresa", codigo_empresa);
}

}  // namespace services
