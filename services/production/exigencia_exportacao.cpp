// Export eligibility of a quarter: the rules, in the order the plant applies
// them, over the carcass behind the quarter.
#include "services/production/exigencia_exportacao.h"

#include "frame/error.h"
#include "frame/regional.h"

namespace services::exportacao {

namespace {

// Wraps names in double quotes inside the error messages.
const char* const kQ = "\"";

// The carcass behind a quarter, with its origin destination and age class.
const char* const kLocalizaRegistroAbate =
    "SELECT r.ID_REGISTRO_ABATE, q.BANDA, r.ID_LOTE_ABATE, r.RESULTADO_CLASSIFICACAO,\n"
    "       nvl(le.procedencia, nvl(r.procedencia_final, l.id_destino_abate))"
    " ID_DESTINO_PROCEDENCIA,\n"
    "       nvl(i.meses_inicio, 0) IDADE_MINIMA, nvl(i.meses_fim, 0) IDADE_MAXIMA,\n"
    "       r.CLASSIFICACAO_CHILE_A, r.CLASSIFICACAO_CHILE_B\n"
    "  FROM zenda_pcp.quarteio q, zenda_pcp.lote_entrada le, zenda_pec.registro_abate r,\n"
    "       zenda_pec.lote_abate l, zenda_pec.idade i\n"
    " WHERE q.id_lote_entrada = :id_lote_entrada\n"
    "   AND le.id_lote_entrada = q.id_lote_entrada\n"
    "   AND r.id_registro_abate = q.id_registro_abate\n"
    "   AND l.id_lote_abate(+) = r.id_lote_abate\n"
    "   AND i.id_idade(+) = r.id_idade";

// The database function decides; a non-empty result names the destination the slaughter lot is
// disqualified for.
const char* const kDesclassificaLote =
    "SELECT zenda_pec.desclassifica_destino_abate(:ID_LOTE_ABATE,0,:ID_DESTINO_ABATE)"
    " DESCLASSIFICA_LOTE FROM DUAL";

// One row per accepted destination and origin pair. Its PERMITIR and EXIGE_CLASSIFICACAO_CHILE
// columns drive the origin checks.
const char* const kProcedencia =
    "select d.sigla sigla_procedencia, dp.permitir, d.descricao descricao_procedencia,\n"
    "       dp.id_destino_procedencia, dp.exige_classificacao_chile\n"
    "  from zenda_pec.destino_abate d, zenda_pec.destino_abate_procedencia dp\n"
    " where dp.id_destino_procedencia = d.id_destino_abate\n"
    "   and dp.id_destino_abate = :id_destino_abate\n"
    "   and dp.id_destino_procedencia = :id_destino_procedencia";

// CONNECT BY on level splits the semicolon list into one value per row. For example, "A;B;C"
// becomes A, B and C, and a row comes back only if one of them equals :CLASSIFICACAO. A null list
// or a missing pair gives no rows, so the classification counts as not allowed.
const char* const kClassificacaoChile =
    "SELECT X.CLASSIFICACAO FROM (\n"
    "  SELECT DISTINCT regexp_substr( TMP.CLASSIFICACOES_PERMITIDAS ,'[^;]+',1,level)"
    " CLASSIFICACAO\n"
    "    FROM (SELECT dp.CLASSIFICACOES_PERMITIDAS FROM zenda_pec.destino_abate_procedencia dp\n"
    "           WHERE dp.id_destino_procedencia = :ID_DESTINO_PROCEDENCIA\n"
    "             AND dp.id_destino_abate = :ID_DESTINO_ABATE\n"
    "             AND dp.classificacoes_permitidas IS NOT NULL) TMP\n"
    "  CONNECT BY regexp_substr( TMP.CLASSIFICACOES_PERMITIDAS ,'[^;]+',1,level) IS NOT NULL) X\n"
    " WHERE X.CLASSIFICACAO = :CLASSIFICACAO";

// pH readings of a carcass: those taken at chamber openings, by opening
// time, then those received with a carcass bought from outside.
const char* const kVerificaPH =
    "SELECT x.DATA_FECHAMENTO_CAMARA, x.DATA_ABERTURA_CAMARA, x.CAMARA, x.DATA_ABATE,\n"
    "       x.RESULTADO_CLASSIFICACAO, x.HORAS, x.MATURACAO, x.VALOR_PH\n"
    "  FROM (SELECT 1 ORIGEM_LEITURA, h.DATA_FECHAMENTO_CAMARA, h.DATA_ABERTURA_CAMARA,\n"
    "               c.numero_camara || ' - ' || c.descricao CAMARA, ra.DATA_ABATE,\n"
    "               hi.RESULTADO_CLASSIFICACAO,\n"
    "               trunc(to_number(ZENDA.HORAS(ZENDA.DIFERENCA_DATA_HORA("
    "h.data_abertura_camara, h.data_fechamento_camara)))) HORAS,\n"
    "               h.MATURACAO, hi.VALOR_PH, hi.ID_HIST_ABERTURA_CAMARA_ITEM ORDEM\n"
    "          FROM zenda_pec.historico_abertura_camara_item hi,\n"
    "               zenda_pec.historico_abertura_camara h, zenda_mat.camara c,\n"
    "               zenda_pec.registro_abate ra\n"
    "         WHERE hi.id_registro_abate = :ID_REGISTRO_ABATE\n"
    "           AND h.id_historico_abertura_camara = hi.id_historico_abertura_camara\n"
    "           AND c.id_camara(+) = h.id_camara\n"
    "           AND ra.id_registro_abate(+) = hi.id_registro_abate\n"
    "        UNION ALL\n"
    "        SELECT 2, NULL, NULL, NULL, r.DATA_ABATE, r.RESULTADO_CLASSIFICACAO,\n"
    "               r.MATURACAO_SANITARIA, decode(r.maturacao_sanitaria, NULL, 0, 1),\n"
    "               r.VALOR_PH, l.ID_LOTE_ENTRADA\n"
    "          FROM zenda_pcp.recepcao_item_rastreado r, zenda_ven.item_recepcao_produto i,\n"
    "               zenda_pcp.lote_entrada l, zenda_pcp.quarteio q,\n"
    "               zenda_pec.registro_abate ra\n"
    "         WHERE l.id_item_recepcao_produto = i.id_item_recepcao_produto\n"
    "           AND i.id_recepcao_item_rastreado = r.id_recepcao_item_rastreado\n"
    "           AND l.id_lote_entrada = q.id_lote_entrada\n"
    "           AND q.id_registro_abate = ra.id_registro_abate\n"
    "           AND ra.id_registro_abate = :ID_REGISTRO_ABATE) x\n"
    " ORDER BY x.ORIGEM_LEITURA, x.DATA_ABERTURA_CAMARA, x.ORDEM";

// Returns the destination's disqualifying motives found in the carcass's anomaly history, sorted,
// with one row per motive.
const char* const kVerificaDesclassificacao =
    "SELECT dm.SIGLA_MOTIVO MOTIVO_DESCLASSIFICACAO\n"
    "  FROM zenda_pec.destino_abate_motivo dm\n"
    " WHERE dm.id_destino_abate = :id_destino_abate\n"
    "   AND dm.desclassifica = 1\n"
    "   AND dm.sigla_motivo IN (SELECT h.motivo_desclassificacao\n"
    "                             FROM zenda_pec.historico_anomalia h\n"
    "                            WHERE h.id_registro_abate = :id_registro_abate)\n"
    " ORDER BY dm.SIGLA_MOTIVO";

// A result's column by name: the first row's value, null without rows.
db::Value cell(const db::ResultSet& rs, std::size_t row, const char* column) {
  // Returns null when the column is missing or the row is out of range, so callers can read row 0
  // of an empty result.
  const int i = rs.column_index(column);
  if (i < 0 || row >= rs.rows.size()) return db::Value();
  return rs.rows[row][static_cast<std::size_t>(i)];
}

// Every rule failure is a Conflict error and stops validation at that point.
[[noreturn]] void fail(std::string message) {
  throw frame::Error(std::move(message), frame::ErrorKind::Conflict);
}

}  // namespace

bool habilitado_ue(db::Connection& connection, const std::string& codigo_empresa) {
  const db::ResultSet rs =
      connection.query(std::string("select habilitado_ue from zenda_pec.parametros t ") +
                           " where codigo_empresa = :codigo_empresa ",
                       {{"codigo_empresa", db::Value(codigo_empresa)}});
  // True only when a company row exists and its flag is non-null and equal to 1.
  return !rs.rows.empty() && !rs.rows[0][0].is_null() && rs.rows[0][0].as_double() == 1;
}

std::string desclassifica_destino_lote(db::Connection& connection, std::int64_t id_lote_abate,
                                       std::int64_t id_destino_abate) {
  const db::ResultSet rs =
      connection.query(kDesclassificaLote, {{"ID_LOTE_ABATE", db::Value(id_lote_abate)},
                                            {"ID_DESTINO_ABATE", db::Value(id_destino_abate)}});
  // Returns empty text when the function call returns no row.
  return rs.rows.empty() ? std::string() : db::text_or_empty(rs.rows[0][0]);
}

// Checks run in a fixed order: carcass, lot, origin, Chile classification, pH, maturation,
// chronology, anomalies. The first failing rule throws, so later rules never run.
void validar(db::Connection& connection, const Destino& destino, bool planta_habilitada_ue,
             const std::string& id_lote_entrada, const Variante& variante,
             const frame::RegionalSettings& regional) {
  const auto num = [&](double v) { return frame::format_number(v, regional); };
  const auto num_of = [&](const db::Value& v) {
    return v.is_number() ? num(v.as_double()) : db::text_or_empty(v);
  };

  // The carcass.
  const db::ResultSet carcaca =
      connection.query(kLocalizaRegistroAbate, {{"id_lote_entrada", db::Value(id_lote_entrada)}});
  // No row means the label did not come from quarter weighing, so there is no carcass to check.
  if (carcaca.rows.empty())
    fail(
        "A etiqueta lida não foi gerada pela pesagem de Quarteio!\rNão é possível obter dados "
        "necessários para validação de exigências do destino informado no Item do Pedido !\rEsta "
        "etiqueta não pode ser expedida!");
  const auto c = [&](const char* column) { return cell(carcaca, 0, column); };

  // Slaughter lot disqualified for the destination.
  const std::string desclassificado = desclassifica_destino_lote(
      connection, static_cast<std::int64_t>(db::number_or_zero(c("ID_LOTE_ABATE"))),
      destino.id_destino_abate);
  if (!desclassificado.empty())
    fail(
        "Operação não permitida!\rEsta carcaça pertence a um lote desclassificado para o Mercado "
        "de Destino " +
        desclassificado + "!");

  // Origin accepted by the destination, and its Chile classification.
  const db::ResultSet origem =
      connection.query(kProcedencia, {{"id_destino_abate", db::Value(variante.destino_procedencia)},
                                      {"id_destino_procedencia", c("ID_DESTINO_PROCEDENCIA")}});
  if (origem.rows.empty())
    fail(std::string("Não está parametrizado as procedências do Mercado Destino Informado no Item "
                     "deste Pedido.\rAcesse o cadastro de ") +
         kQ + "Destino Abate" + kQ + " e informe as procedências permitidas!!!");
  const auto o = [&](const char* column) { return cell(origem, 0, column); };
  // PERMITIR of 0 or null refuses the origin.
  if (db::number_or_zero(o("PERMITIR")) == 0)
    fail(std::string("O Mercado Destino ") + kQ + destino.sigla + kQ + " - " + destino.descricao +
         " da O.V. não permite carcaça habilitada para " + kQ +
         db::text_or_empty(o("SIGLA_PROCEDENCIA")) + kQ + " - " +
         db::text_or_empty(o("DESCRICAO_PROCEDENCIA")));
  if (db::number_or_zero(o("EXIGE_CLASSIFICACAO_CHILE")) == 1) {
    // BANDA 1 uses classification A, and any other value uses B.
    const std::string classificacao =
        db::text_or_empty(db::number_or_zero(c("BANDA")) == 1 ? c("CLASSIFICACAO_CHILE_A")
                                                              : c("CLASSIFICACAO_CHILE_B"));
    const db::ResultSet permitida = connection.query(
        kClassificacaoChile, {{"ID_DESTINO_PROCEDENCIA", o("ID_DESTINO_PROCEDENCIA")},
                              {"ID_DESTINO_ABATE", db::Value(destino.id_destino_abate)},
                              {"CLASSIFICACAO", db::Value(classificacao)}});
    if (permitida.rows.empty()) {
      // chile_como_sigla changes only the wording of the message.
      if (variante.chile_como_sigla)
        fail(std::string("O Mercado destino ") + kQ + destino.descricao +
             " da OV não permite sigla " + kQ + classificacao + " (Rastreabilidade Chile)" + kQ);
      fail(std::string("O Mercado destino ") + kQ + destino.descricao +
           " da OV não permite a Classificação Chile " + kQ + classificacao + kQ);
    }
  }

  // The pH and maturation checks share these parameters.
  const db::Params registro{{"ID_REGISTRO_ABATE", c("ID_REGISTRO_ABATE")}};
  // pH.
  if (destino.ph == 1) {
    const db::ResultSet leituras = connection.query(kVerificaPH, registro);
    if (planta_habilitada_ue) {
      // MATURACAO on the first reading picks the matured limits. Every reading must then lie
      // within the closed range. With limits 5.4 and 5.8, a reading of 5.8 passes and 5.9 fails. A
      // null reading counts as 0.
      const bool maturada = db::number_or_zero(cell(leituras, 0, "MATURACAO")) == 1;
      const double minimo = maturada ? destino.minimo_ph_maturado : destino.minimo_ph;
      const double maximo = maturada ? destino.maximo_ph_maturado : destino.maximo_ph;
      for (std::size_t r = 0; r < leituras.rows.size(); ++r) {
        const db::Value ph = cell(leituras, r, "VALOR_PH");
        const double valor = db::number_or_zero(ph);
        if (minimo <= valor && valor <= maximo) continue;
        fail("Esta carcaça não está classificada por PH!\rPH Carcaça = " + num_of(ph) + "\r" +
             "PH Mercado Destino = " + num(minimo) + " e " + num(maximo));
      }
    } else {
      // Only the first reading's result matters. Model 2 or above requires "EX", and model 1
      // refuses only "NE". With no reading the result is empty, which fails model 2 or above and
      // passes model 1.
      const std::string resultado = db::text_or_empty(cell(leituras, 0, "RESULTADO_CLASSIFICACAO"));
      if (destino.modelo_rastreabilidade >= 2 && resultado != "EX")
        fail(std::string("Esta carcaça não está classificada como ") + kQ + "EX" + kQ +
             " - Exportável na Digitação de PH. \rE o destino informado no Item do Pedido exige "
             "que o PH seja verificado.!!");
      if (destino.modelo_rastreabilidade == 1 && resultado == "NE")
        fail(std::string("Esta carcaça não está classificada como ") + kQ + "EX" + kQ + " ou " +
             kQ + "NR" + kQ +
             " - Exportável ou Não Exportável na Digitação de PH. \rE o destino informado no Item "
             "do Pedido exige que o PH seja verificado.!!");
    }
  }

  // Maturation.
  if (destino.tempo_maturacao == 1) {
    const db::ResultSet leituras = connection.query(kVerificaPH, registro);
    // The first row is the earliest chamber opening, or a received reading when there is none.
    // With no row, MATURACAO is null, counts as 0 and fails.
    if (db::number_or_zero(cell(leituras, 0, "MATURACAO")) == 0)
      fail(
          "A Carcaça pertence a uma Câmara que NÃO está marcada como Maturada na Digitação de "
          "PH!!\rE o destino informado no Item do Pedido exige o tempo de maturação!");
    const db::Value horas = cell(leituras, 0, "HORAS");
    // Equal hours pass. For example, 24 required and 24 measured is accepted, while 23 fails.
    if (db::number_or_zero(horas) < destino.qtde_tempo_maturacao)
      fail("A quantidade de tempo de maturação - " + num(destino.qtde_tempo_maturacao) +
           " hora(s) -  é maior que o intervalo entre o fechamento e a abertura da câmara (" +
           db::text_or_empty(cell(leituras, 0, "CAMARA")) + ") - " + num_of(horas) +
           " hora(s) -. " + "\r" +
           "E o destino informado no Item do Pedido exige que seja maior ou igual.!!");
  }

  // Chronology.
  if (destino.exigencia_cronologia == 1) {
    // A carcass without an age class reads 0 to 0, which passes only if the destination minimum is
    // 0 or below.
    const double idade_minima = db::number_or_zero(c("IDADE_MINIMA"));
    const double idade_maxima = db::number_or_zero(c("IDADE_MAXIMA"));
    if (!(destino.mes_minimo_cronologia <= idade_minima &&
          idade_maxima <= destino.mes_maximo_cronologia))
      fail("Esta carcaça possui uma cronologia(" + num(idade_minima) + " - " + num(idade_maxima) +
           ") não válida para o Destino informado no Item do Pedido " + "que prevê Cronologia de " +
           kQ + num(destino.mes_minimo_cronologia) + " à " + num(destino.mes_maximo_cronologia) +
           kQ + ". " + "\r" +
           "O destino informado no Item do Pedido exige que a Cronologia seja válida!!");
  }

  // Anomalies that disqualify the carcass for the destination.
  if (destino.classificado_abate == 1 || planta_habilitada_ue) {
    // Every disqualifying motive found is reported at once, joined by ", ".
    const db::ResultSet motivos = connection.query(
        kVerificaDesclassificacao, {{"id_destino_abate", db::Value(destino.id_destino_abate)},
                                    {"id_registro_abate", c("ID_REGISTRO_ABATE")}});
    if (!motivos.rows.empty()) {
      std::string lista;
      for (std::size_t r = 0; r < motivos.rows.size(); ++r)
        lista += (r ? ", " : "") + db::text_or_empty(motivos.rows[r][0]);
      fail(std::string("Esta carcaça foi desclassificada para o Mercado Destino ") + kQ +
           destino.sigla + kQ + " !" + "\r" + "Motivos: " + lista);
    }
  }
}

}  // namespace services::exportacao
