// TAbate: what a slaughter terminal loads before it works — company
// parameters, its own device settings, pick-list tables, the day's schedule,
// sequences — and the line and lot it works on, kept in the session.
#include <cmath>

#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/regional.h"
#include "frame/sequence_name.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

using db::DataType;

// Scale settings exist on the terminal and on each of its scales; the scale's
// value wins. Calls add the condition that picks the scale.
const frame::QueryDef& tParametroTerminal = abate::queries().add({
    .name = "tParametroTerminal",
    .sql = abate::parametro_terminal_sql("       B.POSICAO_INICIO_PESO, \n"
                                         "       B.TAMANHO_PESO, \n"
                                         "       B.CASAS_DECIMAIS_PESO \n"),
});

// Slaughter lines of the companies the user may work for; 0 lists them all.
const frame::QueryDef& qLinhaProducao = abate::queries().add({
    .name = "tLinhaProducao",
    .sql =
        "SELECT lp.ID_LINHA_PRODUCAO, lp.DESCRICAO, lp.CODIGO_EMPRESA, trunc(sysdate) DATA_ABATE\n"
        "  FROM zenda_pcp.linha_producao lp\n"
        " WHERE lp.tipo_processo = 'M'\n"
        "   AND lp.ativa = 1\n"
        "   AND lp.codigo_empresa IN (SELECT t.codigo_empresa FROM zenda.empresas_permitidas t\n"
        "                              WHERE t.usuario = USER)\n"
        "   AND lp.id_linha_producao = decode(:id_linha_producao,0,lp.id_linha_producao,"
        ":id_linha_producao)\n"
        " ORDER BY lp.CODIGO_EMPRESA, lp.DESCRICAO",
    .fields = {{.name = "ID_LINHA_PRODUCAO", .type = DataType::Integer},
               {.name = "DESCRICAO", .type = DataType::Text, .size = 60},
               {.name = "CODIGO_EMPRESA", .type = DataType::Integer},
               {.name = "DATA_ABATE", .type = DataType::DateTime}},
});

// Active species only. The registered name tGenero is also the name GetTabelas gives this table in
// its answer.
const frame::QueryDef& qGenero = abate::queries().add({
    .name = "tGenero",
    .sql = "SELECT ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO FROM zenda_pec.especie_gado "
           "WHERE ativo = 1",
});

// ID_TIPIFICACAO_GADO is renamed ID_DESTINO in the answer, and only active types are listed.
const frame::QueryDef& qDestino = abate::queries().add({
    .name = "tDestino",
    .sql = "SELECT ID_TIPIFICACAO_GADO ID_DESTINO, DESCRICAO, DESCONTO, SIGLA\n"
           "  FROM ZENDA_PEC.TIPIFICACAO_GADO WHERE ATIVO = 1",
});

// Only active carcass typifications.
const frame::QueryDef& qTipificacao = abate::queries().add({
    .name = "tTipificacao",
    .sql = "SELECT ID_TIPIFICACAO_CARCACA, DESCRICAO FROM ZENDA_PEC.TIPIFICACAO_CARCACA "
           "WHERE ATIVO = 1",
});

// Every carcass quality, with no active filter.
const frame::QueryDef& qQualidade = abate::queries().add({
    .name = "tQualidade",
    .sql = "SELECT ID_QUALIDADE_CARCACA, DESCRICAO FROM ZENDA_PEC.QUALIDADE_CARCACA",
});

// Ordered by the first month of each age range, so ages come youngest first.
const frame::QueryDef& qIdade = abate::queries().add({
    .name = "tIdade",
    .sql = "SELECT ID_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM, CODIGO_IDADE FROM ZENDA_PEC.IDADE "
           "ORDER BY MESES_INICIO",
});

// Every breed, in no stated order.
const frame::QueryDef& qRaca = abate::queries().add({
    .name = "tRaca",
    .sql = "SELECT ID_RACA, DESCRICAO, CODIGO_RACA FROM ZENDA_PEC.RACA",
});

// Only chambers of type 'C', with columns renamed to the CAMARA_ names that tTrilho also uses, so
// both tables share those column names.
const frame::QueryDef& qCamara = abate::queries().add({
    .name = "tCamara",
    .sql = "SELECT c.ID_CAMARA, c.CODIGO_CAMARA CAMARA_CODIGO, c.DESCRICAO CAMARA_DESCRICAO,\n"
           "       c.CAPACIDADE CAMARA_CAPACIDADE, c.TIPO_CAMARA\n"
           "  FROM zenda_mat.camara c WHERE c.tipo_camara = 'C'",
});

// The rails of the carcass chambers.
const frame::QueryDef& qTrilho = abate::queries().add({
    .name = "tTrilho",
    .sql = "SELECT e.ID_ENDERECO_ALMOXARIFADO, e.DESCRICAO, e.numero_posicoes CAPACIDADE,\n"
           "       c.ID_CAMARA, c.CODIGO_CAMARA CAMARA_CODIGO, c.DESCRICAO CAMARA_DESCRICAO\n"
           "  FROM zenda_mat.endereco_almoxarifado e, zenda_mat.camara c\n"
           " WHERE c.id_camara = e.id_camara AND c.tipo_camara = 'C' AND e.ativo = 1\n"
           " ORDER BY c.CODIGO_CAMARA, e.DESCRICAO",
});

// Answered as tProcedencia although it reads DESTINO_ABATE, while tDestino reads TIPIFICACAO_GADO.
const frame::QueryDef& qProcedencia = abate::queries().add({
    .name = "tProcedencia",
    .sql = "SELECT ID_DESTINO_ABATE, DESCRICAO, SIGLA FROM ZENDA_PEC.DESTINO_ABATE",
});

// The carcass halves an operator can choose.
const frame::QueryDef& qBanda = abate::queries().add({
    .name = "tBanda",
    .sql = "SELECT 'A' BANDA FROM DUAL UNION ALL SELECT 'B' BANDA FROM DUAL "
           "UNION ALL SELECT 'AB' BANDA FROM DUAL",
});

// Active occurrences with their type's description as TIPO. The inner join leaves out any
// occurrence whose type row is missing.
const frame::QueryDef& qOcorrenciaQualidade = abate::queries().add({
    .name = "tOcorrenciaQualidade",
    .sql = "SELECT oq.ID_OCORRENCIA_QUALIDADE, oq.CODIGO, t.DESCRICAO TIPO\n"
           "  FROM zenda_pec.ocorrencia_qualidade oq, zenda_pec.tipo_ocorrencia t\n"
           " WHERE t.id_tipo_ocorrencia = oq.id_tipo_ocorrencia AND oq.ativo = 1",
});

// The day's lots of a company with their cattle purchase; TOTAL_CABECAS
// repeats the heads of the whole day on every lot.
const frame::QueryDef& qEscala = abate::queries().add({
    .name = "qEscala",
    .sql =
        "SELECT t.ID_LOTE_ABATE, t.SEQUENCIA_LOTE, t.NUMERO_LOTE, t.ORDEM_COMPRA_NUMERO,\n"
        "       t.PRODUTOR_CODIGO, t.PRODUTOR_NOME, t.PROPRIEDADE_NOME, t.PROPRIEDADE_CIDADE,\n"
        "       t.PROPRIEDADE_UF, t.SIGLA_DESTINO, t.DESTINO_UTILIZA_CRONOLOGIA,\n"
        "       t.FORMA_CLASSIFICACAO_CRONOLOGIA, t.QUANTIDADE_CABECAS,\n"
        "       sum(t.quantidade_cabecas) over () TOTAL_CABECAS\n"
        "  FROM (SELECT l.ID_LOTE_ABATE, l.SEQUENCIA SEQUENCIA_LOTE, l.NUMERO_LOTE,\n"
        "               o.NUMERO ORDEM_COMPRA_NUMERO, e.CODIGO_ENTIDADE PRODUTOR_CODIGO,\n"
        "               e.NOME PRODUTOR_NOME, p.NOME PROPRIEDADE_NOME,\n"
        "               cid.NOME PROPRIEDADE_CIDADE, cid.UF PROPRIEDADE_UF,\n"
        "               dl.SIGLA SIGLA_DESTINO, dl.UTILIZA_CRONOLOGIA DESTINO_UTILIZA_CRONOLOGIA,\n"
        "               dl.FORMA_CLASSIFICACAO_CRONOLOGIA, sum(c.quantidade) QUANTIDADE_CABECAS\n"
        "          FROM zenda_pec.lote_abate l, zenda_pec.lote_abate_curral c,\n"
        "               zenda_pec.ordem_compra_gado o, zenda_pec.destino_abate dl,\n"
        "               zenda_ven.entidade e, zenda_pec.propriedade_rural p, zenda_fin.cep cep,\n"
        "               zenda_fin.cidade cid, zenda_pec.parametros pa\n"
        "         WHERE c.id_lote_abate = l.id_lote_abate\n"
        "           AND o.id_ordem_compra_gado = l.id_ordem_compra_gado\n"
        "           AND l.id_destino_abate = dl.id_destino_abate(+)\n"
        "           AND e.codigo_entidade = o.codigo_entidade\n"
        "           AND p.id_propriedade_rural = o.id_propriedade_rural\n"
        "           AND cep.cep = p.cep\n"
        "           AND cid.codigo_cidade = cep.codigo_cidade\n"
        "           AND pa.codigo_empresa = o.codigo_empresa\n"
        "           AND l.data = :data_abate\n"
        "           AND o.codigo_empresa = :codigo_empresa\n"
        "         GROUP BY l.ID_LOTE_ABATE, l.SEQUENCIA, l.NUMERO_LOTE, o.NUMERO,\n"
        "                  e.CODIGO_ENTIDADE, e.NOME, p.NOME, cid.NOME, cid.UF, dl.SIGLA,\n"
        "                  dl.UTILIZA_CRONOLOGIA, dl.FORMA_CLASSIFICACAO_CRONOLOGIA) t\n"
        " ORDER BY t.SEQUENCIA_LOTE, t.ID_LOTE_ABATE",
});

// A gender without an age list allows every age.
const frame::QueryDef& qGeneroPorIdade = abate::queries().add({
    .name = "qGeneroPorIdade",
    .sql = "SELECT e.ID_ESPECIE_GADO, e.DESCRICAO, e.SEXO, e.ID_GENERO\n"
           "  FROM zenda_pec.especie_gado e\n"
           " WHERE e.ativo = 1\n"
           "   AND e.sexo = :sexo\n"
           "   AND (EXISTS (SELECT 1 FROM zenda_pec.genero_idade gi\n"
           "                 WHERE gi.id_genero = e.id_genero AND gi.id_idade = :id_idade)\n"
           "        OR NOT EXISTS (SELECT 1 FROM zenda_pec.genero_idade gi\n"
           "                        WHERE gi.id_genero = e.id_genero))\n"
           " ORDER BY e.ID_ESPECIE_GADO",
});

// Ages allowed for the species' gender. idade is joined to the single species row, so an unknown
// species yields no rows. A gender with no genero_idade rows gets every age.
const frame::QueryDef& qIdadePorGenero = abate::queries().add({
    .name = "qIdadePorGenero",
    .sql = "SELECT i.ID_IDADE, i.DESCRICAO, i.MESES_INICIO, i.MESES_FIM, i.CODIGO_IDADE\n"
           "  FROM zenda_pec.idade i, zenda_pec.especie_gado e\n"
           " WHERE e.id_especie_gado = :id_especie_gado\n"
           "   AND (EXISTS (SELECT 1 FROM zenda_pec.genero_idade gi\n"
           "                 WHERE gi.id_genero = e.id_genero AND gi.id_idade = i.id_idade)\n"
           "        OR NOT EXISTS (SELECT 1 FROM zenda_pec.genero_idade gi\n"
           "                        WHERE gi.id_genero = e.id_genero))\n"
           " ORDER BY i.MESES_INICIO",
});

// Motives offered on the rail; other control points get none.
const frame::QueryDef& qBuscaMotivoDesclassificacao = abate::queries().add({
    .name = "qBuscaMotivoDesclassificacao",
    .sql = "SELECT M.SIGLA, M.DESCRICAO, M.SIGLA || ' - ' ||  substr(M.DESCRICAO , 1,20) "
           "DESCRICAO_MOTIVO\n"
           "  FROM zenda_pec.motivo_desclassificacao M\n"
           " WHERE NVL(M.ATIVO,1) = 1 AND M.VISIB_CALHA = 1 AND :PONTO_CONTROLE = 'CAL'",
});

// Every motive, active or not and with no rail filter, for GetMotivosDesclassificacao.
const frame::QueryDef& qMotivoDesclassificacao = abate::queries().add({
    .name = "tMotivoDesclassificacao",
    .sql = "SELECT SIGLA, DESCRICAO, INTERNO, CODIGO, SIGLA_ETIQUETA, VISIBILIDADE\n"
           "  FROM zenda_pec.motivo_desclassificacao",
});

}  // namespace

// Parses a date argument in the session's regional form. Text in another form raises an error of
// the form "'<text>' is not a valid date".
db::DateTime TAbate::regional_date(const std::string& text) const {
  return frame::date_argument(text, context_.settings.regional);
}

// Both parameter queries are bound to the company before either is added. They are then answered
// under fixed names in the order tParamCalha, tParamClassificacao. identifier_value converts the
// double id into the bound value.
frame::ResultList TAbate::GetParametros(double empresa_id) {
  frame::ResultList result;
  for (const frame::QueryDef* def : {&abate::qParamCalha, &abate::qParamClassificacao})
    query(*def).set_param("codigo_empresa", frame::identifier_value(empresa_id));
  result.add("tParamCalha", query(abate::qParamCalha));
  result.add("tParamClassificacao", query(abate::qParamClassificacao));
  return result;
}

// select_terminal sets the company, terminal and scale condition on the shared query on each call,
// so a later call in the same session does not keep the earlier scale's condition. The query is
// opened here before its rows are answered.
frame::ResultList TAbate::GetParametrosTerminal(std::int64_t empresa_id,
                                                const std::string& terminal,
                                                std::int64_t item_balanca_id) {
  frame::Query& q = query(tParametroTerminal);
  abate::select_terminal(q, empresa_id, terminal, item_balanca_id);
  q.open();
  return frame::ResultList::of(q);
}

// linha_producao_id_ is bound first. While it is 0, tLinhaProducao lists every permitted line;
// after SetLinhaProducao, it lists only the chosen line. The tables are answered in the order of
// this list, each under its query's name.
frame::ResultList TAbate::GetTabelas() {
  frame::ResultList result;
  query(qLinhaProducao).set_param("id_linha_producao", frame::identifier_value(linha_producao_id_));
  for (const frame::QueryDef* def :
       {&qLinhaProducao, &qGenero, &qDestino, &qTipificacao, &qQualidade, &qIdade, &qRaca, &qCamara,
        &qTrilho, &qProcedencia, &qBanda, &qOcorrenciaQualidade})
    result.add(query(*def));
  return result;
}

// The terminal names a chamber, but every chamber and rail is answered.
frame::ResultList TAbate::GetCamaras(const std::string& /*camara_id*/) {
  frame::ResultList result;
  result.add(query(qCamara));
  result.add(query(qTrilho));
  return result;
}

// Lots of one company on one day. The date text is parsed with the regional settings before it is
// bound, so a badly formed date fails before the query runs.
frame::ResultList TAbate::GetEscala(double empresa_id, const std::string& data_abate) {
  frame::Query& escala = query(qEscala);
  escala.set_param("codigo_empresa", frame::identifier_value(empresa_id));
  escala.set_param("data_abate", db::Value(regional_date(data_abate)));
  return frame::ResultList::of(escala);
}

// Draws from the named sequence on this session's connection and answers the value as table
// qSequence. A name that is not an existing sequence fails with the database's own error.
frame::ResultList TAbate::GetSequence(const std::string& sequence) {
  frame::ResultList result;
  result.add("qSequence", frame::sequence_value_table(connection_.get(), sequence, "qSequence"));
  return result;
}

// Species of one sex allowed for an age. A gender without an age list counts as allowing every
// age.
frame::ResultList TAbate::GetGeneroPorIdade(double id_idade, const std::string& sexo) {
  frame::Query& q = query(qGeneroPorIdade);
  q.set_param("id_idade", frame::identifier_value(id_idade));
  q.set_param("sexo", db::Value(sexo));
  return frame::ResultList::of(q);
}

// Ages allowed for one species' gender, youngest first.
frame::ResultList TAbate::GetIdadePorGenero(double id_especie_gado) {
  frame::Query& q = query(qIdadePorGenero);
  q.set_param("id_especie_gado", frame::identifier_value(id_especie_gado));
  return frame::ResultList::of(q);
}

// Rows come back only for the rail control point 'CAL', through the query's own condition; any
// other value empties the answer. The query is opened here before its rows are answered.
frame::ResultList TAbate::GetMotivoDesclassificacao(const std::string& ponto_controle) {
  frame::Query& q = query(qBuscaMotivoDesclassificacao);
  q.set_param("PONTO_CONTROLE", db::Value(ponto_controle));
  q.open();
  return frame::ResultList::of(q);
}

// The terminal sends the slaughter date; the motives do not depend on it.
frame::ResultList TAbate::GetMotivosDesclassificacao(const std::string& /*data_abate*/) {
  frame::ResultList result;
  result.add(query(qMotivoDesclassificacao));
  return result;
}

// Looks the line up through the same narrowed query GetTabelas uses. A line that is inactive, not
// of type 'M', or of a company the user may not work for is refused like an unknown one.
void TAbate::SetLinhaProducao(double linha_producao_id) {
  frame::Query& linha = query(qLinhaProducao);
  linha.set_param("id_linha_producao", frame::identifier_value(linha_producao_id));
  linha.open();
  // Nothing is stored when the line is refused.
  if (linha.empty())
    throw frame::Error("Linha de Produção não encontrada", frame::ErrorKind::NotFound);
  const auto& regional = context_.settings.regional;
  const db::Value id = linha.value("ID_LINHA_PRODUCAO");
  // Kept in the member so later GetTabelas calls list only this line; the shared query also keeps
  // this id bound.
  linha_producao_id_ = id.as_double();
  frame::SessionData& session = context_.session;
  // The session holds text: ids as regional numbers, and DATA_ABATE, the database's
  // trunc(sysdate), as a regional date.
  session.set("id_linha_producao", frame::format_number(id.as_double(), regional));
  session.set("codigo_empresa",
              frame::format_number(linha.value("CODIGO_EMPRESA").as_double(), regional));
  session.set("data_abate", frame::format_date(linha.value("DATA_ABATE").datetime(), regional));
}

// Stores the lot id in the session as given, formatted as a regional number, without reading the
// lot.
void TAbate::SetEscala(double id_lote_abate) {
  context_.session.set("id_lote_abate",
                       frame::format_number(id_lote_abate, context_.settings.regional));
}

}  // namespace services
