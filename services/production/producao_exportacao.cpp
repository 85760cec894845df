// TProducao: export eligibility of a quarter for a production order. The
// order's items may be sold to several market destinations; the quarter is
// held to the strictest of their requirements.
#include "frame/error.h"
#include "services/production/exigencia_exportacao.h"
#include "services/production/t_producao.h"

namespace services {

namespace {

// One row for the whole order, whatever its items: the highest minimums and
// the lowest maximums of the destinations that require a rule (0 and 99 from
// those that do not). An unknown order still gives a row of nulls and zeros.
const frame::QueryDef& tVerificaDestino = producao::queries().add({
    .name = "tVerificaDestino",
    .sql =
        "SELECT MAX(d.id_destino_abate) ID_DESTINO_ABATE, MAX(d.sigla) SIGLA,\n"
        "       MAX(d.descricao) DESCRICAO, MAX(d.layout_etiqueta) LAYOUT,\n"
        "       NVL(MAX(d.data_abate), 0) DATA_ABATE, NVL(MAX(d.ph), 0) PH,\n"
        "       NVL(MAX(d.tempo_maturacao), 0) TEMPO_MATURACAO,\n"
        "       NVL(MAX(d.classificado_abate), 0) CLASSIFICADO_ABATE,\n"
        "       NVL(MAX(d.imprime_etiqueta), 0) IMPRIME_ETIQUETA,\n"
        "       NVL(MAX(d.exigencia_cronologia), 0) EXIGENCIA_CRONOLOGIA,\n"
        "       NVL(MAX(l.ativo), 0) LAYOUT_ATIVO,\n"
        "       NVL(MAX(op.data_abate), TO_DATE('01/01/1900', 'DD/MM/YYYY')) DATA_ABATE_OP,\n"
        "       NVL(MAX(d.quantidade_tempo), 0) QTDE_TEMPO_MATURACAO,\n"
        "       NVL(MAX(decode(d.modelo_rastreabilidade, 'S', 3, 'B', 2, 'N', 1)), 0)"
        " MODELO_RASTREABILIDADE,\n"
        "       NVL(MAX(decode(NVL(d.exigencia_cronologia, 0), 1, d.mes_minino_cronologia, 0)), 0)"
        " MES_MININO_CRONOLOGIA,\n"
        "       NVL(MIN(decode(NVL(d.exigencia_cronologia, 0), 1, d.mes_maximo_cronologia, 99)), 0)"
        " MES_MAXIMO_CRONOLOGIA,\n"
        "       NVL(MAX(decode(NVL(d.ph, 0), 1, d.minimo_ph_maturado, 0)), 0) MINIMO_PH_MATURADO,\n"
        "       NVL(MIN(decode(NVL(d.ph, 0), 1, d.limite_ph_maturado, 99)), 0) "
        "MAXIMO_PH_MATURADO,\n"
        "       NVL(MAX(decode(NVL(d.ph, 0), 1, d.minimo_ph, 0)), 0) MINIMO_PH,\n"
        "       NVL(MIN(decode(NVL(d.ph, 0), 1, d.limite_ph, 99)), 0) MAXIMO_PH,\n"
        "       COUNT(*) ORDEM_EXPORTACAO\n"
        "  FROM zenda_pcp.ordem_producao op, zenda_pcp.item_tabela_pcp it,\n"
        "       zenda_ven.ordem_venda ov, zenda_pec.destino_abate d, zenda_ven.layout_exp l\n"
        " WHERE op.id_tabela_pcp = :id_ordem_producao\n"
        "   AND it.id_tabela_pcp = op.id_tabela_pcp\n"
        "   AND ov.id_ordem_venda = it.id_ordem_venda\n"
        "   AND d.id_destino_abate = ov.id_destino_abate\n"
        "   AND l.id_layout_exp(+) = d.layout_etiqueta",
});

}  // namespace

void TProducao::validarExigenciaExportacaoQuartos(const std::string& codigo_empresa,
                                                  const std::string& id_lote_entrada,
                                                  const std::string& id_ordem_producao) {
  // Both ids are parsed only so that a non-integer fails with producao::inteiro's error before any
  // query runs. The parsed values are discarded, and the texts are passed on.
  producao::inteiro(id_lote_entrada);
  producao::inteiro(id_ordem_producao);
  db::Connection& db = connection_.get();
  const bool planta_ue = exportacao::habilitado_ue(db, codigo_empresa);

  frame::Query& q = query(tVerificaDestino);
  // The order id is bound as the text received.
  q.set_param("id_ordem_producao", db::Value(id_ordem_producao));
  q.open();
  // Destino gets the one aggregated row. An unknown order has no destination, so MAX gives null
  // for the id, code and description, which number_or_zero and text_or_empty read as defaults. The
  // other columns are already zeroed by NVL.
  exportacao::Destino d;
  d.id_destino_abate = static_cast<std::int64_t>(db::number_or_zero(q.value("ID_DESTINO_ABATE")));
  d.sigla = db::text_or_empty(q.value("SIGLA"));
  d.descricao = db::text_or_empty(q.value("DESCRICAO"));
  d.ph = static_cast<int>(db::number_or_zero(q.value("PH")));
  d.tempo_maturacao = static_cast<int>(db::number_or_zero(q.value("TEMPO_MATURACAO")));
  d.classificado_abate = static_cast<int>(db::number_or_zero(q.value("CLASSIFICADO_ABATE")));
  d.exigencia_cronologia = static_cast<int>(db::number_or_zero(q.value("EXIGENCIA_CRONOLOGIA")));
  d.qtde_tempo_maturacao = db::number_or_zero(q.value("QTDE_TEMPO_MATURACAO"));
  d.modelo_rastreabilidade =
      static_cast<int>(db::number_or_zero(q.value("MODELO_RASTREABILIDADE")));
  d.mes_minimo_cronologia = db::number_or_zero(q.value("MES_MININO_CRONOLOGIA"));
  // MIN over the required maxima ignores the 99 given by destinations without the rule. Example:
  // destinations requiring 30 and 24 months give 24. One requiring 30 plus one without the rule
  // gives 30. If no destination requires it, the result is 99.
  d.mes_maximo_cronologia = db::number_or_zero(q.value("MES_MAXIMO_CRONOLOGIA"));
  d.minimo_ph_maturado = db::number_or_zero(q.value("MINIMO_PH_MATURADO"));
  d.maximo_ph_maturado = db::number_or_zero(q.value("MAXIMO_PH_MATURADO"));
  d.minimo_ph = db::number_or_zero(q.value("MINIMO_PH"));
  // The pH bounds follow the same rule: the highest required minimum, and the lowest required
  // maximum, with 99 when no destination limits it.
  d.maximo_ph = db::number_or_zero(q.value("MAXIMO_PH"));

  exportacao::Variante v;
  // The origin destination is read as text from the same column the numeric id came from.
  v.destino_procedencia = db::text_or_empty(q.value("ID_DESTINO_ABATE"));
  // The checking against the lot is left to exportacao::validar, using the EU plant flag read at
  // the start.
  exportacao::validar(db, d, planta_ue, id_lote_entrada, v, context_.settings.regional);
}

bool TProducao::verifica_habilitado_ue(const std::string& codigo_empresa) {
  // This only forwards to exportacao::habilitado_ue on the service's connection.
  return exportacao::habilitado_ue(connection_.get(), codigo_empresa);
}

std::string TProducao::DesclassificaDestinoLote(std::int64_t id_lote_abate,
                                                std::int64_t id_destino_abate) {
  // This is a pass-through to exportacao on the service's connection, returning its text.
  return exportacao::desclassifica_destino_lote(connection_.get(), id_lote_abate, id_destino_abate);
}

}  // namespace services
