// TAbate: what a slaughter terminal loads before it works — company
// parameters, its own device settings, pick-list tables, the day's schedule,
// sequences — and the line and lot it works on, kept in the session.
#include <cmath>

#include "frame/error.h"
#include "frame/regional.h"
#include "frame/sequence_name.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

db::Value TAbate::number(double value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 9.0e15)
    return db::Value(static_cast<std::int64_t>(value));
  return db::Value(value);
}

db::DateTime TAbate::regional_date(const std::string& text) const {
  auto date = frame::parse_datetime(text, context_.settings.regional);
  if (!date)
    throw frame::Error("'" + text + "' is not a valid date", frame::ErrorKind::BadArgument);
  return *date;
}

frame::ResultList TAbate::GetParametros(double empresa_id) {
  frame::ResultList result;
  for (const frame::QueryDef* def : {&abate::qParamCalha, &abate::qParamClassificacao})
    query(*def).set_param("codigo_empresa", number(empresa_id));
  result.add("tParamCalha", query(abate::qParamCalha));
  result.add("tParamClassificacao", query(abate::qParamClassificacao));
  return result;
}

frame::ResultList TAbate::GetParametrosTerminal(std::int64_t empresa_id,
                                                const std::string& terminal,
                                                std::int64_t item_balanca_id) {
  frame::Query& q = query(abate::tParametroTerminal);
  if (item_balanca_id != 0) {
    q.add_condition(" AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
  } else {
    // The terminal's default scale (or one without the flag); the parameter
    // stays in the statement so that both forms bind the same names.
    q.add_condition(" AND NVL(PBI.PADRAO,1)            = 1");
    q.add_condition(" AND :ITEM_BALANCA = :ITEM_BALANCA");
  }
  q.set_param("NOME_ESTACAO", db::Value(terminal));
  q.set_param("CODIGO_EMPRESA", db::Value(empresa_id));
  q.set_param("ITEM_BALANCA", db::Value(item_balanca_id));
  q.open();
  frame::ResultList result;
  result.add(q);
  return result;
}

frame::ResultList TAbate::GetTabelas() {
  frame::ResultList result;
  query(abate::qLinhaProducao).set_param("id_linha_producao", number(linha_producao_id_));
  for (const frame::QueryDef* def :
       {&abate::qLinhaProducao, &abate::qGenero, &abate::qDestino, &abate::qTipificacao,
        &abate::qQualidade, &abate::qIdade, &abate::qRaca, &abate::qCamara, &abate::qTrilho,
        &abate::qProcedencia, &abate::qBanda, &abate::qOcorrenciaQualidade})
    result.add(query(*def));
  return result;
}

// The terminal names a chamber, but every chamber and rail is answered.
frame::ResultList TAbate::GetCamaras(const std::string& /*camara_id*/) {
  frame::ResultList result;
  result.add(query(abate::qCamara));
  result.add(query(abate::qTrilho));
  return result;
}

frame::ResultList TAbate::GetEscala(double empresa_id, const std::string& data_abate) {
  frame::Query& escala = query(abate::qEscala);
  escala.set_param("codigo_empresa", number(empresa_id));
  escala.set_param("data_abate", db::Value(regional_date(data_abate)));
  frame::ResultList result;
  result.add(escala);
  return result;
}

frame::ResultList TAbate::GetSequence(const std::string& sequence) {
  // The name is written into the statement, so only an existing
  // schema-qualified sequence gets that far.
  db::Connection& db = connection_.get();
  const std::string name = frame::checked_sequence_name(db, sequence);
  const db::ResultSet rs = db.query("SELECT " + name + ".nextval ID FROM DUAL ");
  frame::ResultList result;
  result.add(abate::qSequence.name, frame::to_table(abate::qSequence, rs));
  return result;
}

frame::ResultList TAbate::GetGeneroPorIdade(double id_idade, const std::string& sexo) {
  frame::Query& q = query(abate::qGeneroPorIdade);
  q.set_param("id_idade", number(id_idade));
  q.set_param("sexo", db::Value(sexo));
  frame::ResultList result;
  result.add(q);
  return result;
}

frame::ResultList TAbate::GetIdadePorGenero(double id_especie_gado) {
  frame::Query& q = query(abate::qIdadePorGenero);
  q.set_param("id_especie_gado", number(id_especie_gado));
  frame::ResultList result;
  result.add(q);
  return result;
}

frame::ResultList TAbate::GetMotivoDesclassificacao(const std::string& ponto_controle) {
  frame::Query& q = query(abate::qBuscaMotivoDesclassificacao);
  q.set_param("PONTO_CONTROLE", db::Value(ponto_controle));
  q.open();
  frame::ResultList result;
  result.add(q);
  return result;
}

// The terminal sends the slaughter date; the motives do not depend on it.
frame::ResultList TAbate::GetMotivosDesclassificacao(const std::string& /*data_abate*/) {
  frame::ResultList result;
  result.add(query(abate::qMotivoDesclassificacao));
  return result;
}

void TAbate::SetLinhaProducao(double linha_producao_id) {
  frame::Query& linha = query(abate::qLinhaProducao);
  linha.set_param("id_linha_producao", number(linha_producao_id));
  linha.open();
  if (linha.empty())
    throw frame::Error("Linha de Produção não encontrada", frame::ErrorKind::NotFound);
  const auto& regional = context_.settings.regional;
  const db::Value id = linha.value("ID_LINHA_PRODUCAO");
  linha_producao_id_ = id.as_double();
  frame::SessionData& session = context_.session;
  session.set("id_linha_producao", frame::format_number(id.as_double(), regional));
  session.set("codigo_empresa",
              frame::format_number(linha.value("CODIGO_EMPRESA").as_double(), regional));
  session.set("data_abate", frame::format_date(linha.value("DATA_ABATE").datetime(), regional));
}

void TAbate::SetEscala(double id_lote_abate) {
  context_.session.set("id_lote_abate",
                       frame::format_number(id_lote_abate, context_.settings.regional));
}

}  // namespace services
