// TAbate: chilling chambers. A plan is one filling of one chamber for one
// slaughter day of a line; the door terminals list plans, their rails,
// entries and exits, read quarter labels, and send plans, entries and exits
// back as change sets. The terminals run the workflow: the server lists and
// stores without checks of its own.
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/sequence_name.h"
#include "services/slaughter/abate_entries.h"
#include "services/slaughter/t_abate.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

using db::DataType;

// A column of the statement's own table: it is written back by a change set but is not used to
// find the row.
frame::FieldDef chamber_column(const char* name, DataType type, int size = 0, int scale = 0) {
  return {.name = name, .type = type, .size = size, .scale = scale, .in_update = true};
}
// The integer key: it identifies the row within a change set, goes into the WHERE of the update,
// and is also flagged for update.
frame::FieldDef chamber_key(const char* name) {
  return {
      .name = name, .type = DataType::Integer, .in_key = true, .in_where = true, .in_update = true};
}
// A column that comes from a join or is computed by the statement; it is marked as not part of the
// base table, so a change set does not write it.
frame::FieldDef chamber_shown(const char* name, DataType type, int size = 0, int scale = 0) {
  return {.name = name, .type = type, .size = size, .scale = scale, .base = false};
}

// Situation of a plan: being filled until closed, then closed until opened.
// Occupation: with a storage plan, the plan's entries whose carcass has not
// left it; otherwise two halves for each carcass of the day on one of the
// chamber's rails, less the halves that left any plan of that chamber and
// day (null when no carcass of the day hangs there).
const frame::QueryDef& qPlanoCamara = abate::queries().add({
    .name = "qPlanoCamara",
    .sql =
        "SELECT h.ID_HISTORICO_ABERTURA_CAMARA, h.ID_LINHA_PRODUCAO, h.ID_CAMARA, h.DATA_ABATE,\n"
        "       h.MATURACAO, h.DATA_FECHAMENTO_CAMARA, h.TEMPERATURA_FECHAMENTO,\n"
        "       h.DATA_ABERTURA_CAMARA, h.TEMPERATURA_ABERTURA,\n"
        "       CASE WHEN h.data_fechamento_camara IS NULL THEN 'Disponível'\n"
        "            WHEN h.data_abertura_camara IS NULL THEN 'Fechada'\n"
        "            ELSE 'Aberta' END SITUACAO,\n"
        "       CASE WHEN NVL(lp.utiliza_plano_armazenagem, 0) = 1 THEN\n"
        "         (SELECT COUNT(*) FROM zenda_pec.registro_entrada_camara e\n"
        "           WHERE e.id_historico_abertura_camara = h.id_historico_abertura_camara\n"
        "             AND NOT EXISTS (SELECT 1 FROM zenda_pec.historico_abertura_camara_item i\n"
        "                              WHERE i.id_historico_abertura_camara =\n"
        "                                    h.id_historico_abertura_camara\n"
        "                                AND i.id_registro_abate = e.id_registro_abate))\n"
        "       ELSE\n"
        "         (SELECT SUM(2) FROM zenda_pec.registro_abate r,\n"
        "                 zenda_mat.endereco_almoxarifado ea\n"
        "           WHERE r.data_abate = h.data_abate\n"
        "             AND ea.id_endereco_almoxarifado = r.id_endereco_almoxarifado\n"
        "             AND ea.id_camara = h.id_camara)\n"
        "         - (SELECT COUNT(*) FROM zenda_pec.historico_abertura_camara h2,\n"
        "                   zenda_pec.historico_abertura_camara_item i\n"
        "             WHERE h2.id_camara = h.id_camara AND h2.data_abate = h.data_abate\n"
        "               AND i.id_historico_abertura_camara = h2.id_historico_abertura_camara)\n"
        "       END CAMARA_OCUPACAO,\n"
        "       h.ID_DESTINO_ABATE HABILITACAO_CAMARA,\n"
        "       c.CODIGO_CAMARA CAMARA_CODIGO, c.DESCRICAO CAMARA_DESCRICAO,\n"
        "       c.CAPACIDADE CAMARA_CAPACIDADE,\n"
        "       d.SIGLA HABILITACAO_SIGLA, d.DESCRICAO HABILITACAO_DESCRICAO,\n"
        "       d.SIGLA || ' - ' || d.DESCRICAO HABILITACAO_DESCRICAO_SIGLA\n"
        "  FROM zenda_pec.historico_abertura_camara h, zenda_mat.camara c,\n"
        "       zenda_pcp.linha_producao lp, zenda_pec.destino_abate d\n"
        " WHERE h.id_linha_producao = :id_linha_producao\n"
        "   &situacao\n"
        "   AND c.id_camara(+) = h.id_camara\n"
        "   AND lp.id_linha_producao(+) = h.id_linha_producao\n"
        "   AND d.id_destino_abate(+) = h.id_destino_abate\n"
        " ORDER BY h.data_abate, h.id_camara",
    .fields = {chamber_key("ID_HISTORICO_ABERTURA_CAMARA"),
               chamber_column("ID_LINHA_PRODUCAO", DataType::Integer),
               chamber_column("ID_CAMARA", DataType::Integer),
               chamber_column("DATA_ABATE", DataType::DateTime),
               chamber_column("MATURACAO", DataType::Integer, 1),
               chamber_column("DATA_FECHAMENTO_CAMARA", DataType::DateTime),
               chamber_column("TEMPERATURA_FECHAMENTO", DataType::Decimal, 6, 2),
               chamber_column("DATA_ABERTURA_CAMARA", DataType::DateTime),
               chamber_column("TEMPERATURA_ABERTURA", DataType::Decimal, 6, 2),
               chamber_shown("SITUACAO", DataType::Text, 10),
               chamber_shown("CAMARA_OCUPACAO", DataType::Integer),
               chamber_shown("HABILITACAO_CAMARA", DataType::Integer),
               chamber_shown("CAMARA_CODIGO", DataType::Text, 3),
               chamber_shown("CAMARA_DESCRICAO", DataType::Text, 60),
               chamber_shown("CAMARA_CAPACIDADE", DataType::Integer),
               chamber_shown("HABILITACAO_SIGLA", DataType::Text, 5),
               chamber_shown("HABILITACAO_DESCRICAO", DataType::Text, 80),
               chamber_shown("HABILITACAO_DESCRICAO_SIGLA", DataType::Text, 88)},
    .update_table = "ZENDA_PEC.HISTORICO_ABERTURA_CAMARA",
});

// The rails of one plan. With no fields and no update_table declared, and with no entry in
// chamber_entries, it is only listed and is never stored through a change set.
const frame::QueryDef& qPlanoCamaraEndereco = abate::queries().add({
    .name = "qPlanoCamaraEndereco",
    .sql = "SELECT e.ID_HIST_ABERTURA_CAMARA_END, e.ID_ENDERECO_ALMOXARIFADO, e.ID_DESTINO_ABATE\n"
           "  FROM zenda_pec.historico_abertura_camara_end e\n"
           " WHERE e.id_historico_abertura_camara = :id_historico_abertura_camara\n"
           " ORDER BY e.id_hist_abertura_camara_end",
});

// The chamber and rail shown are those of the carcass's current rail, not
// the rail recorded with the entry.
const frame::QueryDef& qEntradaCamara = abate::queries().add({
    .name = "qEntradaCamara",
    .sql = "SELECT e.ID_REGISTRO_ENTRADA_CAMARA, e.ID_HISTORICO_ABERTURA_CAMARA,\n"
           "       e.ID_REGISTRO_ABATE, e.ID_ENDERECO_ALMOXARIFADO, e.DATA_ENTRADA, e.CODBAR,\n"
           "       r.DATA_ABATE, r.SEQUENCIA_ABATE, r.RESULTADO_CLASSIFICACAO, l.NUMERO_LOTE,\n"
           "       c.CODIGO_CAMARA CAMARA_CODIGO, c.DESCRICAO CAMARA_DESCRICAO,\n"
           "       ea.DESCRICAO TRILHO_DESCRICAO\n"
           "  FROM zenda_pec.registro_entrada_camara e, zenda_pec.registro_abate r,\n"
           "       zenda_pec.lote_abate l, zenda_mat.endereco_almoxarifado ea, zenda_mat.camara c\n"
           " WHERE e.id_historico_abertura_camara = :id_historico_abertura_camara\n"
           "   AND r.id_registro_abate(+) = e.id_registro_abate\n"
           "   AND l.id_lote_abate(+) = r.id_lote_abate\n"
           "   AND ea.id_endereco_almoxarifado(+) = r.id_endereco_almoxarifado\n"
           "   AND c.id_camara(+) = ea.id_camara\n"
           " ORDER BY e.data_entrada, e.id_registro_entrada_camara",
    .fields = {chamber_key("ID_REGISTRO_ENTRADA_CAMARA"),
               chamber_column("ID_HISTORICO_ABERTURA_CAMARA", DataType::Integer),
               chamber_column("ID_REGISTRO_ABATE", DataType::Integer),
               chamber_column("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
               chamber_column("DATA_ENTRADA", DataType::DateTime),
               chamber_column("CODBAR", DataType::Text, 30),
               chamber_shown("DATA_ABATE", DataType::DateTime),
               chamber_shown("SEQUENCIA_ABATE", DataType::Integer),
               chamber_shown("RESULTADO_CLASSIFICACAO", DataType::Text, 2),
               chamber_shown("NUMERO_LOTE", DataType::Text, 20),
               chamber_shown("CAMARA_CODIGO", DataType::Text, 3),
               chamber_shown("CAMARA_DESCRICAO", DataType::Text, 60),
               chamber_shown("TRILHO_DESCRICAO", DataType::Text, 60)},
    .update_table = "ZENDA_PEC.REGISTRO_ENTRADA_CAMARA",
});

// Exit items of one plan, one row per half that left, ordered by exit time with the item id
// breaking ties. BANDA holds the half as 1 or 2, the same numbers qEtiquetaAbate derives from a
// label's fifteenth character.
const frame::QueryDef& qSaidaCamara = abate::queries().add({
    .name = "qSaidaCamara",
    .sql = "SELECT i.ID_HIST_ABERTURA_CAMARA_ITEM, i.ID_HISTORICO_ABERTURA_CAMARA,\n"
           "       i.ID_REGISTRO_ABATE, i.BANDA, i.VALOR_PH, i.RESULTADO_CLASSIFICACAO,\n"
           "       i.DATA_SAIDA, i.CODBAR, i.STRING_PH, i.TEMPERATURA,\n"
           "       r.DATA_ABATE CARCACA_DATA_ABATE, r.SEQUENCIA_ABATE CARCACA_SEQUENCIA,\n"
           "       l.NUMERO_LOTE CARCACA_LOTE\n"
           "  FROM zenda_pec.historico_abertura_camara_item i, zenda_pec.registro_abate r,\n"
           "       zenda_pec.lote_abate l\n"
           " WHERE i.id_historico_abertura_camara = :id_historico_abertura_camara\n"
           "   AND r.id_registro_abate(+) = i.id_registro_abate\n"
           "   AND l.id_lote_abate(+) = r.id_lote_abate\n"
           " ORDER BY i.data_saida, i.id_hist_abertura_camara_item",
    .fields = {chamber_key("ID_HIST_ABERTURA_CAMARA_ITEM"),
               chamber_column("ID_HISTORICO_ABERTURA_CAMARA", DataType::Integer),
               chamber_column("ID_REGISTRO_ABATE", DataType::Integer),
               chamber_column("BANDA", DataType::Integer, 1),
               chamber_column("VALOR_PH", DataType::Decimal, 5, 2),
               chamber_column("RESULTADO_CLASSIFICACAO", DataType::Text, 2),
               chamber_column("DATA_SAIDA", DataType::DateTime),
               chamber_column("CODBAR", DataType::Text, 40),
               chamber_column("STRING_PH", DataType::Text, 255),
               chamber_column("TEMPERATURA", DataType::Decimal, 6, 2),
               chamber_shown("CARCACA_DATA_ABATE", DataType::DateTime),
               chamber_shown("CARCACA_SEQUENCIA", DataType::Integer),
               chamber_shown("CARCACA_LOTE", DataType::Text, 20)},
    .update_table = "ZENDA_PEC.HISTORICO_ABERTURA_CAMARA_ITEM",
});

// A quarter label: "R", the carcass id in 13 digits, the half (1/A, 2/B) and
// the quarter. A label without its quarter finds nothing. The half's
// eligibility is its final destination, else the lot's.
const frame::QueryDef& qEtiquetaAbate = abate::queries().add({
    .name = "qEtiquetaAbate",
    .sql =
        "SELECT r.ID_REGISTRO_ABATE, r.DATA_ABATE, r.CRACHA, r.SEXO, l.NUMERO_LOTE,\n"
        "       r.SEQUENCIA_ABATE, pro.SIGLA PROCEDENCIA_SIGLA, r.NUMERO_BRINCO,\n"
        "       r.ID_ENDERECO_ALMOXARIFADO, b.QUARTO, b.BANDA, r.RESULTADO_CLASSIFICACAO,\n"
        "       i.DESCRICAO IDADE_DESCRICAO, e.DESCRICAO ESPECIE_DESCRICAO,\n"
        "       oc.NUMERO ORDEM_COMPRA_NUMERO, ent.CODIGO_ENTIDADE PRODUTOR_CODIGO,\n"
        "       ent.NOME PRODUTOR_NOME, pr.NOME PROPRIEDADE_NOME, cid.NOME PROPRIEDADE_CIDADE,\n"
        "       cid.UF PROPRIEDADE_UF, ea.ID_CAMARA, c.CODIGO_CAMARA CAMARA_CODIGO,\n"
        "       c.DESCRICAO CAMARA_DESCRICAO, ea.DESCRICAO TRILHO_DESCRICAO,\n"
        "       (SELECT MAX(en.data_entrada) FROM zenda_pec.registro_entrada_camara en\n"
        "         WHERE en.id_registro_abate = r.id_registro_abate) ULTIMA_ENTRADA_CAMARA,\n"
        "       (SELECT MAX(s.data_saida) FROM zenda_pec.historico_abertura_camara_item s\n"
        "         WHERE s.id_registro_abate = r.id_registro_abate AND s.banda = b.BANDA)\n"
        "         ULTIMA_SAIDA_CAMARA,\n"
        "       (SELECT MAX(s.id_hist_abertura_camara_item)\n"
        "          FROM zenda_pec.historico_abertura_camara_item s\n"
        "         WHERE s.id_registro_abate = r.id_registro_abate AND s.banda = b.BANDA)\n"
        "         ID_REGISTRO_SAIDA,\n"
        "       TO_NUMBER(NULL) ID_REGISTRO_SAIDA_NOVO,\n"
        "       hab.ID_DESTINO_ABATE HABILITACAO_CARCACA, hab.SIGLA HABILITACAO_SIGLA,\n"
        "       hab.DESCRICAO HABILITACAO_DESCRICAO, r.ID_CARCACA_PESAGEM,\n"
        "       b.CODBAR NUMERO_ETIQUETA, p.CODIGO_PRODUTO,\n"
        "       p.CODIGO_PRODUTO || ' - ' || p.DESCRICAO DESCRICAO_PRODUTO,\n"
        "       p.LIMITE_PESO_MAXIMO, p.LIMITE_PESO_MINIMO,\n"
        "       NVL(p.EMBALAGEM_INDIVIDUAL, 0) EMBALAGEM_INDIVIDUAL,\n"
        "       NVL(p.EMBALAGEM_COLETIVA, 0) EMBALAGEM_COLETIVA,\n"
        "       NVL(p.QUANTIDADE_EMBALAGEM, 0) QUANTIDADE_EMBALAGEM,\n"
        "       NVL(p.EMBALAGEM_INDIVIDUAL, 0) + NVL(p.EMBALAGEM_COLETIVA, 0) EMBALAGEM_PRIMARIA,\n"
        "       p.PERMITE_PESO_PADRAO, p.TIPO_PESO_PADRAO, p.PESO_LIQUIDO, p.PESO_BRUTO\n"
        "  FROM (SELECT TO_NUMBER(SUBSTR(:codbar, 2, 13)) ID_REGISTRO_ABATE,\n"
        "               SUBSTR(:codbar, 15, 1) LADO, SUBSTR(:codbar, 16, 1) QUARTO,\n"
        "               CASE SUBSTR(:codbar, 15, 1) WHEN 'A' THEN 1 WHEN 'B' THEN 2\n"
        "                    ELSE TO_NUMBER(SUBSTR(:codbar, 15, 1)) END BANDA,\n"
        "               :codbar CODBAR\n"
        "          FROM DUAL WHERE SUBSTR(:codbar, 16, 1) IS NOT NULL) b,\n"
        "       zenda_pec.registro_abate r, zenda_pec.lote_abate l,\n"
        "       zenda_pec.ordem_compra_gado oc, zenda_ven.entidade ent,\n"
        "       zenda_pec.propriedade_rural pr, zenda_fin.cep cep, zenda_fin.cidade cid,\n"
        "       zenda_mat.endereco_almoxarifado ea, zenda_mat.camara c, zenda_pec.idade i,\n"
        "       zenda_pec.destino_abate pro, zenda_pec.destino_abate hab,\n"
        "       zenda_pec.especie_gado e, zenda_ven.produto p\n"
        " WHERE r.id_registro_abate = b.ID_REGISTRO_ABATE\n"
        "   AND l.id_lote_abate = r.id_lote_abate\n"
        "   AND oc.id_ordem_compra_gado = l.id_ordem_compra_gado\n"
        "   AND ent.codigo_entidade = oc.codigo_entidade\n"
        "   AND pr.id_propriedade_rural = oc.id_propriedade_rural\n"
        "   AND cep.cep = pr.cep\n"
        "   AND cid.codigo_cidade = cep.codigo_cidade\n"
        "   AND ea.id_endereco_almoxarifado(+) = r.id_endereco_almoxarifado\n"
        "   AND c.id_camara(+) = ea.id_camara\n"
        "   AND i.id_idade(+) = r.id_idade\n"
        "   AND pro.id_destino_abate(+) = r.id_destino_abate\n"
        "   AND hab.id_destino_abate(+) = NVL(DECODE(b.LADO, '1', r.procedencia_final,\n"
        "                                                   'A', r.procedencia_final,\n"
        "                                                   '2', r.procedencia_final_b,\n"
        "                                                   'B', r.procedencia_final_b),\n"
        "                                            l.id_destino_abate)\n"
        "   AND e.id_especie_gado(+) = r.id_especie\n"
        "   AND p.sequencial_produto(+) = e.sequencial_produto",
});

// Sequence from which GetEtiquetaAbate draws the id of an exit item that the terminal then
// inserts.
const char* const kSequenciaSaida = "zenda_pec.sq_hist_abertura_camara_item";

// The exact texts the chamber terminals send as situation.
const char* situation_condition(const std::string& situacao) {
  // Available: plans of today's slaughter day that have not been closed.
  if (situacao == "disponivel")
    return " and h.data_abate = trunc(sysdate) and h.data_fechamento_camara is null";
  // Closed: closed and not reopened, or reopened today, so a plan reopened today still appears in
  // the closed list for the rest of the day.
  if (situacao == "fechada")
    return " and ( (h.data_fechamento_camara is not null and h.data_abertura_camara is null) or "
           "(trunc(h.data_abertura_camara) = trunc(sysdate)) )";
  // Open: reopened today; a plan reopened on an earlier day matches none of the three texts.
  if (situacao == "aberta") return " and trunc(h.data_abertura_camara) = trunc(sysdate)";
  // Any other text, including another case or an accented spelling, yields nullptr.
  return nullptr;
}

}  // namespace

// The situation picks the text that replaces the &situacao macro in qPlanoCamara; each text begins
// with " and " because it follows the line filter inside the WHERE clause.
frame::ResultList TAbate::GetPlanoCamaras(double linha_producao_id, const std::string& situacao) {
  frame::Query& q = query(qPlanoCamara);
  // The line id arrives as a double and is bound through identifier_value.
  q.set_param("id_linha_producao", frame::identifier_value(linha_producao_id));
  const char* condition = situation_condition(situacao);
  // An unknown situation fails with BadArgument naming the received text, and the statement never
  // runs.
  if (!condition)
    throw frame::Error("O parâmetro \"IDSituacao\" = \"" + situacao + "\" não foi implementado!",
                       frame::ErrorKind::BadArgument);
  // Set only after the check, so the macro never receives a null pointer.
  q.set_macro("situacao", condition);
  return frame::ResultList::of(q);
}

// The plan id is bound as the text received, or NULL when empty; it is not converted the way
// GetEntradasCamara and GetSaidasCamara convert theirs.
frame::ResultList TAbate::GetPlanoCamarasEndereco(const std::string& id_plano) {
  frame::Query& q = query(qPlanoCamaraEndereco);
  q.set_param("id_historico_abertura_camara", id_plano.empty() ? db::Value() : db::Value(id_plano));
  return frame::ResultList::of(q);
}

// The plan id arrives as text and is converted to an integer with the regional settings before
// binding; the chamber and rail shown for each entry come from the carcass's current rail.
frame::ResultList TAbate::GetEntradasCamara(const std::string& plano_camara_id) {
  frame::Query& q = query(qEntradaCamara);
  q.set_param_text("id_historico_abertura_camara", plano_camara_id, DataType::Integer,
                   context_.settings.regional);
  return frame::ResultList::of(q);
}

// The plan id goes through the same conversion as in GetEntradasCamara; the carcass's day,
// sequence and lot come through outer joins, so they are null when the record is missing.
frame::ResultList TAbate::GetSaidasCamara(const std::string& plano_camara_id) {
  frame::Query& q = query(qSaidaCamara);
  q.set_param_text("id_historico_abertura_camara", plano_camara_id, DataType::Integer,
                   context_.settings.regional);
  return frame::ResultList::of(q);
}

// A half that has not left a chamber gets the id of its exit item now; the
// terminal inserts the item under that id.
frame::ResultList TAbate::GetEtiquetaAbate(const std::string& cod_bar) {
  // The label is bound whole, and the statement reads the record id from characters 2 to 14, the
  // half from character 15 and the quarter from character 16. "R0000000001234A2" names record
  // 1234, half A (BANDA 1) and quarter 2; "R0000000001234A" has no sixteenth character and finds
  // nothing. An empty label binds NULL and also finds nothing.
  frame::Query& q = query(qEtiquetaAbate);
  q.set_param("codbar", cod_bar.empty() ? db::Value() : db::Value(cod_bar));
  // Opened here because the first row is changed in place before the answer is returned.
  q.open();
  // The opened query's own table is edited, so the list built from q afterwards carries the drawn
  // id.
  frame::Table& t = q.table();
  // ID_REGISTRO_SAIDA_NOVO is always null in the statement (TO_NUMBER(NULL)); the block runs only
  // when field_index finds the column.
  const int novo = t.field_index("ID_REGISTRO_SAIDA_NOVO");
  if (novo >= 0) {
    // Declares the field as integer, the type of the id drawn into it.
    t.fields[static_cast<std::size_t>(novo)].type = DataType::Integer;
    const int saida = t.field_index("ID_REGISTRO_SAIDA");
    // Only the first row is checked, and a value is drawn only when a row came back and the half
    // has no exit item yet. Each such call draws a new value, so reading the same label twice
    // gives two different ids.
    if (!t.rows.empty() && t.rows[0].current[static_cast<std::size_t>(saida)].is_null()) {
      const db::ResultSet drawn =
          frame::next_sequence_value(connection_.get(), kSequenciaSaida, "ID");
      // The first column of the first row of the sequence's answer becomes the first row's new
      // exit id; a half that has already left keeps it null.
      t.rows[0].current[static_cast<std::size_t>(novo)] = drawn.rows.at(0).at(0);
    }
  }
  return frame::ResultList::of(q);
}

// The tables a chamber change set may carry, each tied to the statement whose key flags, update
// flags and update_table store its rows; rails and labels have no entry, so they cannot be written
// this way.
std::vector<frame::DeltaEntry> abate::chamber_entries() {
  return {
      frame::DeltaEntry{.name = "tPlanoCamara", .query = &qPlanoCamara},
      frame::DeltaEntry{.name = "tEntradaCamara", .query = &qEntradaCamara},
      frame::DeltaEntry{.name = "tSaidaCamara", .query = &qSaidaCamara},
  };
}

}  // namespace services
