// TAbate's statements shared by several method bodies (Oracle SQL); each adds
// itself to the module's catalogue.
#include "services/slaughter/t_abate_queries.h"

#include "frame/query.h"

#include <set>
#include <string>

namespace services::abate {

namespace {

using db::DataType;

// The carcass record's columns in the order terminals read them; `written`
// are the columns a posting stores, located by ID_REGISTRO_ABATE.
std::vector<frame::FieldDef> registro_abate_fields() {
  // These are the columns a posting may write back, and membership here sets in_update and base
  // below. Every name here also appears in `columns`. The 17 rows after ID_LINHA_ABATE in
  // `columns` do not appear here, so the lot, producer, property, chamber and blank placeholder
  // columns are returned to terminals but are never written.
  static const std::set<std::string> written = {"ID_REGISTRO_ABATE",
                                                "DATA_ABATE",
                                                "SEQUENCIA_ABATE",
                                                "ID_LOTE_ABATE",
                                                "CRACHA",
                                                "SEXO",
                                                "ID_IDADE",
                                                "ID_RACA",
                                                "ID_ESPECIE",
                                                "ID_DESTINO",
                                                "ID_TIPIFICACAO",
                                                "ID_TIPIFICACAO_CARCACA",
                                                "ID_QUALIDADE",
                                                "DATA_CLASSIF",
                                                "NUMERO_BRINCO",
                                                "CLASSIFICADO",
                                                "SEQUENCIA_CLASSIFICACAO",
                                                "RESULTADO_CLASSIFICACAO",
                                                "USUARIO_CLASSIFICACAO",
                                                "MOTIVO_DESCLASSIFICACAO",
                                                "ID_DIA",
                                                "ID_ENDERECO_ALMOXARIFADO",
                                                "ID_CARCACA_PESAGEM",
                                                "CLASSIFICADO_BANDA_B",
                                                "USUARIO_CLASS_BANDA_B",
                                                "DATA_CLASS_BANDA_B",
                                                "ID_TIPIFICACAO_B",
                                                "ID_QUALIDADE_B",
                                                "ID_ENDERECO_ALMOXARIFADO_B",
                                                "ULTIMO_PONTO_ATUALIZADO",
                                                "ULTIMA_BANDA_CLASSIFICADA",
                                                "REGISTRO_ABATE_CLASS",
                                                "CODIGO_EMPRESA",
                                                "ID_LINHA_ABATE",
                                                "DATA_CRONOLOGIA",
                                                "USUARIO_CRONOLOGIA"};
  // One row of the table below. size is the text width, and it is 0 for every integer and date
  // column.
  struct Column {
    const char* name;
    DataType type;
    int size;
  };
  // Mirrors the SELECT list of qRegistroAbate one for one and in the same order, 53 columns in
  // all. The first 36 come from registro_abate r, with DATA_CLASSIF under its alias, and the
  // joined descriptions follow. CONTROLE_BANDA and PONTO_CONTROLE_ATUALIZADO are the statement's
  // blank literals '  ' and '   ', which is why their sizes are 2 and 3.
  static const Column columns[] = {
      {"ID_REGISTRO_ABATE", DataType::Integer, 0},
      {"DATA_ABATE", DataType::DateTime, 0},
      {"SEQUENCIA_ABATE", DataType::Integer, 0},
      {"ID_LOTE_ABATE", DataType::Integer, 0},
      {"CRACHA", DataType::Text, 30},
      {"SEXO", DataType::Text, 1},
      {"ID_IDADE", DataType::Integer, 0},
      {"ID_RACA", DataType::Integer, 0},
      {"ID_ESPECIE", DataType::Integer, 0},
      {"ID_DESTINO", DataType::Integer, 0},
      {"ID_TIPIFICACAO", DataType::Integer, 0},
      {"ID_TIPIFICACAO_CARCACA", DataType::Integer, 0},
      {"ID_QUALIDADE", DataType::Integer, 0},
      {"DATA_CLASSIF", DataType::DateTime, 0},
      {"NUMERO_BRINCO", DataType::Text, 30},
      {"CLASSIFICADO", DataType::Integer, 0},
      {"SEQUENCIA_CLASSIFICACAO", DataType::Integer, 0},
      {"RESULTADO_CLASSIFICACAO", DataType::Text, 2},
      {"USUARIO_CLASSIFICACAO", DataType::Text, 30},
      {"MOTIVO_DESCLASSIFICACAO", DataType::Text, 20},
      {"ID_DIA", DataType::Integer, 0},
      {"ID_ENDERECO_ALMOXARIFADO", DataType::Integer, 0},
      {"ID_CARCACA_PESAGEM", DataType::Integer, 0},
      {"CLASSIFICADO_BANDA_B", DataType::Integer, 0},
      {"USUARIO_CLASS_BANDA_B", DataType::Text, 30},
      {"DATA_CLASS_BANDA_B", DataType::DateTime, 0},
      {"ID_TIPIFICACAO_B", DataType::Integer, 0},
      {"ID_QUALIDADE_B", DataType::Integer, 0},
      {"ID_ENDERECO_ALMOXARIFADO_B", DataType::Integer, 0},
      {"ULTIMO_PONTO_ATUALIZADO", DataType::Text, 3},
      {"ULTIMA_BANDA_CLASSIFICADA", DataType::Text, 2},
      {"REGISTRO_ABATE_CLASS", DataType::Integer, 0},
      {"CODIGO_EMPRESA", DataType::Integer, 0},
      {"DATA_CRONOLOGIA", DataType::DateTime, 0},
      {"USUARIO_CRONOLOGIA", DataType::Text, 30},
      {"ID_LINHA_ABATE", DataType::Integer, 0},
      {"NUMERO_LOTE", DataType::Text, 20},
      {"PROCEDENCIA_SIGLA", DataType::Text, 5},
      {"IDADE_DESCRICAO", DataType::Text, 60},
      {"ESPECIE_DESCRICAO", DataType::Text, 60},
      {"ORDEM_COMPRA_NUMERO", DataType::Integer, 0},
      {"PRODUTOR_CODIGO", DataType::Integer, 0},
      {"PRODUTOR_NOME", DataType::Text, 100},
      {"PROPRIEDADE_NOME", DataType::Text, 100},
      {"PROPRIEDADE_CIDADE", DataType::Text, 60},
      {"PROPRIEDADE_UF", DataType::Text, 2},
      {"ID_CAMARA", DataType::Integer, 0},
      {"CAMARA_CODIGO", DataType::Text, 3},
      {"CAMARA_DESCRICAO", DataType::Text, 60},
      {"TRILHO_DESCRICAO", DataType::Text, 60},
      {"CONTROLE_BANDA", DataType::Text, 2},
      {"PONTO_CONTROLE_ATUALIZADO", DataType::Text, 3},
      {"HABILITACAO_CALHA", DataType::Text, 5},
  };
  // Builds one FieldDef per column, in the array's order. Traced: ID_REGISTRO_ABATE gets in_key,
  // in_where, in_update and base all true. CRACHA gets only in_update and base. NUMERO_LOTE gets
  // none of them, so it is read but takes no part in an update.
  std::vector<frame::FieldDef> fields;
  for (const auto& c : columns) {
    const bool write = written.count(c.name) > 0;
    // c.name is a const char*, so it is wrapped in std::string to compare text; == on two pointers
    // would compare addresses. The record ID is the only key and the only WHERE column, so an
    // update finds its row by ID_REGISTRO_ABATE alone.
    const bool key = std::string(c.name) == "ID_REGISTRO_ABATE";
    // origin maps DATA_CLASSIF back to DATA_CLASSIFICACAO, the registro_abate column that the
    // SELECT renames. Every other column keeps an empty origin.
    fields.push_back(frame::FieldDef{
        .name = c.name,
        .type = c.type,
        .size = c.size,
        .in_key = key,
        .in_where = key,
        .in_update = write,
        .base = write,
        .origin = std::string(c.name) == "DATA_CLASSIF" ? "DATA_CLASSIFICACAO" : ""});
  }
  return fields;
}

}  // namespace

// Returns the company's parameters row bound by :codigo_empresa, with the active flag of its
// identification-label layout. The (+) makes the layout optional: when
// ID_LAYOUT_ETQ_IDENTIFICA_ABATE matches no layout_exp row, the row still comes back with
// LAYOUT_ATIVO null. config_zenda has no join condition, so each of its rows is paired with the
// parameters row. The method bodies reach the statement through the reference that add returns.
const frame::QueryDef& qParamCalha = queries().add({
    .name = "qParamCalha",
    .sql =
        "SELECT p.UTILIZA_SEQ_ESCALA_ABATE, p.PERMITE_ALTERAR_SEQ_ABATE,\n"
        "       p.PONTO_LEITURA_CRACHA_RASTREAB, p.METODO_IDENTIFICA_ANIMAL_ABATE,\n"
        "       p.ID_LAYOUT_ETQ_IDENTIFICA_ABATE, p.MODO_DESCLASSIFICACAO_RASTREAB,\n"
        "       p.MOTIVO_DESCLASSIFICA_CANALETA, p.LIMPA_BRINCO_PRIMEIRO_PONTO,\n"
        "       p.OBRIGA_RACA_PRIMEIRO_PONTO, p.INFORMA_GENERO_PRIMEIRO_PONTO, p.TOLERANCIA_MES,\n"
        "       p.UTILIZA_TOLERANCIA_DESCL_IDADE, p.UTILIZA_SEQ_AUTOMATICA_PONTO1,\n"
        "       l.ATIVO LAYOUT_ATIVO, c.BUSCAR_SEQ_RASTREABILIDADE, c.TIPO_SEQUENCIA_ABATE,\n"
        "       p.PONTO_DESCLASS_CRONOLOGIA, p.UTILIZA_DESCLASSIFICACAO_BANDA,\n"
        "       p.UTILIZA_CLASSIFICACAO_CANALETA\n"
        "  FROM zenda_pec.parametros p, zenda.config_zenda c, zenda_ven.layout_exp l\n"
        " WHERE p.id_layout_etq_identifica_abate = l.id_layout_exp(+)\n"
        "   AND p.codigo_empresa = :codigo_empresa",
});

// Returns the classification-terminal settings for :codigo_empresa. Unlike qParamCalha, the layout
// join has no (+). A company whose LAYOUT_ETIQUETA_CLASSIFICACAO matches no layout_exp row
// therefore returns no row at all, and so does one where that column is null, since null equals
// nothing. nvl turns a null QUANTIDADE_ETIQUETAS into 1 label.
const frame::QueryDef& qParamClassificacao = queries().add({
    .name = "qParamClassificacao",
    .sql =
        "SELECT p.LAYOUT_ETIQUETA_CLASSIFICACAO, nvl(p.quantidade_etiquetas,1) "
        "QUANTIDADE_ETIQUETAS,\n"
        "       p.UTILIZA_END_CLASS_FINAL, p.INFORMA_GENERO_PRIMEIRO_PONTO,\n"
        "       p.MODO_CLASSIFICACAO_FINAL, l.ATIVO LAYOUT_ATIVO, p.SOLICITA_SENHA_CLASS_FINAL,\n"
        "       p.MANTER_FOCO_CLASS_FINAL, p.INFORMAR_IDADE_CLASSIF_FINAL,\n"
        "       p.MODO_DESCLASSIFICACAO_RASTREAB, p.TOLERANCIA_MES,\n"
        "       p.UTILIZA_TOLERANCIA_DESCL_IDADE, p.LOCAL_IMP_ETQ_RASTREABILIDADE,\n"
        "       p.UTILIZA_ETIQUETAS_SIMULTANEAS, p.IMPRIMIR_P1_TRASEIRO, p.IMPRIMIR_P1_DIANTEIRO,\n"
        "       p.IMPRIMIR_P1_PONTA_AGULHA, p.IMPRIMIR_P2_TRASEIRO, p.IMPRIMIR_P2_DIANTEIRO,\n"
        "       p.IMPRIMIR_P2_PONTA_AGULHA, p.ABATE_GENERO_NAO_NEGOCIADO,\n"
        "       p.UTILIZA_DESCLASSIFICACAO_BANDA, p.VALIDA_CLASSIF_FINAL_BANDA,\n"
        "       p.NAO_ALTERA_CLASSIF_PONTO_ANT, p.METODO_IDENTIFICA_ANIMAL_ABATE\n"
        "  FROM zenda_pec.parametros p, zenda_ven.layout_exp l\n"
        " WHERE p.layout_etiqueta_classificacao = l.id_layout_exp\n"
        "   AND p.codigo_empresa = :codigo_empresa",
});

// One carcass per row; badge reads add their condition per call, so the
// statement ends with its WHERE clause.
const frame::QueryDef& qRegistroAbate = queries().add({
    .name = "qRegistroAbate",
    .sql =
        "SELECT r.ID_REGISTRO_ABATE, r.DATA_ABATE, r.SEQUENCIA_ABATE, r.ID_LOTE_ABATE, r.CRACHA,\n"
        "       r.SEXO, r.ID_IDADE, r.ID_RACA, r.ID_ESPECIE, r.ID_TIPIFICACAO ID_DESTINO,\n"
        "       r.ID_TIPIFICACAO, r.ID_TIPIFICACAO_CARCACA, r.ID_QUALIDADE,\n"
        "       r.DATA_CLASSIFICACAO DATA_CLASSIF, r.NUMERO_BRINCO, r.CLASSIFICADO,\n"
        "       r.SEQUENCIA_CLASSIFICACAO, r.RESULTADO_CLASSIFICACAO, r.USUARIO_CLASSIFICACAO,\n"
        "       r.MOTIVO_DESCLASSIFICACAO, r.ID_DIA, r.ID_ENDERECO_ALMOXARIFADO,\n"
        "       r.ID_CARCACA_PESAGEM, r.CLASSIFICADO_BANDA_B, r.USUARIO_CLASS_BANDA_B,\n"
        "       r.DATA_CLASS_BANDA_B, r.ID_TIPIFICACAO_B, r.ID_QUALIDADE_B,\n"
        "       r.ID_ENDERECO_ALMOXARIFADO_B, r.ULTIMO_PONTO_ATUALIZADO,\n"
        "       r.ULTIMA_BANDA_CLASSIFICADA, r.CLASSIFICADO REGISTRO_ABATE_CLASS,\n"
        "       r.CODIGO_EMPRESA, r.DATA_CRONOLOGIA, r.USUARIO_CRONOLOGIA, r.ID_LINHA_ABATE,\n"
        "       l.NUMERO_LOTE, pro.SIGLA PROCEDENCIA_SIGLA, i.DESCRICAO IDADE_DESCRICAO,\n"
        "       eg.DESCRICAO ESPECIE_DESCRICAO, o.NUMERO ORDEM_COMPRA_NUMERO,\n"
        "       e.CODIGO_ENTIDADE PRODUTOR_CODIGO, e.NOME PRODUTOR_NOME,\n"
        "       p.NOME PROPRIEDADE_NOME, cid.NOME PROPRIEDADE_CIDADE, cid.UF PROPRIEDADE_UF,\n"
        "       c.ID_CAMARA, c.CODIGO_CAMARA CAMARA_CODIGO, c.DESCRICAO CAMARA_DESCRICAO,\n"
        "       t.DESCRICAO TRILHO_DESCRICAO, '  ' CONTROLE_BANDA,\n"
        "       '   ' PONTO_CONTROLE_ATUALIZADO, nvl(dcalha.sigla,dlote.sigla) HABILITACAO_CALHA\n"
        "  FROM zenda_pec.registro_abate r, zenda_pec.lote_abate l,\n"
        "       zenda_pec.ordem_compra_gado o, zenda_ven.entidade e,\n"
        "       zenda_pec.propriedade_rural p, zenda_fin.cep cep, zenda_fin.cidade cid,\n"
        "       zenda_mat.endereco_almoxarifado t, zenda_mat.camara c,\n"
        "       zenda_pec.especie_gado eg, zenda_pec.idade i, zenda_pec.destino_abate pro,\n"
        "       zenda_pec.destino_abate dlote, zenda_pec.destino_abate dcalha\n"
        " WHERE r.data_abate = :data_abate\n"
        "   AND r.codigo_empresa = :codigo_empresa\n"
        "   AND l.id_lote_abate = r.id_lote_abate\n"
        "   AND o.id_ordem_compra_gado = l.id_ordem_compra_gado\n"
        "   AND e.codigo_entidade = o.codigo_entidade\n"
        "   AND p.id_propriedade_rural = o.id_propriedade_rural\n"
        "   AND cep.cep = p.cep\n"
        "   AND cid.codigo_cidade = cep.codigo_cidade\n"
        "   AND r.id_endereco_almoxarifado = t.id_endereco_almoxarifado(+)\n"
        "   AND t.id_camara = c.id_camara(+)\n"
        "   AND eg.id_especie_gado = r.id_especie\n"
        "   AND r.id_idade = i.id_idade(+)\n"
        "   AND r.id_destino_abate = pro.id_destino_abate(+)\n"
        "   AND dlote.id_destino_abate = l.id_destino_abate\n"
        "   AND r.procedencia_calha = dcalha.id_destino_abate(+)",
    .fields = registro_abate_fields(),
    .update_table = "ZENDA_PEC.REGISTRO_ABATE",
});

// The DIA documents of a lot's permits matching an ear tag (the whole number
// or its characters 10 to 15). Permits reach the lot through its pens'
// receptions, or name the lot directly where the company registers them so.
const frame::QueryDef& qVerificaDia = queries().add({
    .name = "qVerificaDia",
    .sql = "SELECT x.ID_DIA, x.SEXO, x.IDADE_MESES, x.ID_RACA, x.DESCRICAO_RACA,\n"
           "       (SELECT max(i.id_idade) FROM zenda_pec.idade i\n"
           "         WHERE x.IDADE_MESES BETWEEN i.meses_inicio AND i.meses_fim) ID_IDADE\n"
           "  FROM (SELECT DISTINCT D.ID_DIA, D.SEXO,\n"
           "               NVL(D.IDADE_MESES, TRUNC(months_between(sysdate, D.DATA_NASCIMENTO)))"
           " IDADE_MESES,\n"
           "               D.ID_RACA, RC.DESCRICAO DESCRICAO_RACA\n"
           "          FROM zenda_pec.dia D, zenda_pec.raca RC, zenda_pec.gta G,\n"
           "               zenda_pec.lote_abate L, zenda_pec.ordem_compra_gado O,\n"
           "               zenda_pec.parametros PA\n"
           "         WHERE L.ID_LOTE_ABATE = :LOTE\n"
           "           AND O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
           "           AND PA.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
           "           AND D.ID_GTA = G.ID_GTA\n"
           "           AND D.ID_RACA = RC.ID_RACA(+)\n"
           "           AND (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10,6) = :DIA)\n"
           "           AND ((NVL(PA.CADASTRAR_GTA_LOTE_ABATE,0) = 0\n"
           "                 AND G.ID_GTA IN (SELECT IR.ID_GTA\n"
           "                                    FROM zenda_pec.lote_abate_curral LC,\n"
           "                                         zenda_pec.item_recebimento_gado IR\n"
           "                                   WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
           "                                     AND IR.ID_RECEBIMENTO_GADO = "
           "LC.ID_RECEBIMENTO_GADO))\n"
           "                OR (PA.CADASTRAR_GTA_LOTE_ABATE = 1 AND G.ID_LOTE_ABATE = :LOTE))) x",
    .fields = {{.name = "ID_DIA", .type = DataType::Integer},
               {.name = "SEXO", .type = DataType::Text, .size = 1},
               {.name = "IDADE_MESES", .type = DataType::Integer},
               {.name = "ID_RACA", .type = DataType::Integer},
               {.name = "DESCRICAO_RACA", .type = DataType::Text, .size = 60},
               {.name = "ID_IDADE", .type = DataType::Integer}},
});

// Builds the terminal's scale statement around a tail of columns that the caller chooses.
// last_columns goes right after "P.ID_PARAMETRO_BALANCA, ", so it must name at least one column
// and must not end in a comma; an empty tail would leave a comma just before FROM. The text ends
// with the company condition, so select_terminal can append AND clauses to it.
std::string parametro_terminal_sql(std::string_view last_columns) {
  // Each NVL prefers the scale item's setting and falls back to the terminal's. For example, with
  // PBI.PORTA null and P.PORTA set, PORTA is P.PORTA. PBI and B are both outer-joined, so a
  // terminal with no item rows still returns its row, with every PBI column null and ROTINA 'G'.
  // Columns taken from P or PBI alone have no fallback.
  return "SELECT NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER, \n"
         "       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS, \n"
         "       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA, \n"
         "       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS, \n"
         "       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB, \n"
         "       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA, \n"
         "       NVL(PBI.CASAS_DECIMAIS_ARREDONDA_PESO, P.CASAS_DECIMAIS_ARREDONDA_PESO) "
         "CASAS_DECIMAIS_ARREDONDA_PESO, \n"
         "       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO, \n"
         "       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING, \n"
         "       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING, \n"
         "       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO, \n"
         "       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO, \n"
         "       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS, \n"
         "       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE, \n"
         "       NVL(PBI.PORTA, P.PORTA) PORTA, \n"
         "       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB, \n"
         "       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO, \n"
         "       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) "
         "QUANTIDADE_VERIFICACAO_PESO, \n"
         "       NVL(PBI.SLEEP, P.SLEEP) SLEEP, \n"
         "       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING, \n"
         "       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) "
         "UTILIZA_ESTABILIZACAO_BALANCA, \n"
         "       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) "
         "VARIACAO_VERIFICACAO_PESO, \n"
         "       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA, \n"
         "       NVL(B.ROTINA, 'G') ROTINA, \n"
         "       P.UTILIZA_ESTABILIZACAO_BALANCAO, \n"
         "       P.PORTA_LEITOR, \n"
         "       P.TIPO_LEITOR, \n"
         "       P.STRING_INICIO_LEITOR, \n"
         "       P.STRING_FIM_LEITOR, \n"
         "       P.BITS_SEGUNDOS_LEITOR, \n"
         "       P.BITS_DADOS_LEITOR, \n"
         "       P.BITS_PARADA_LEITOR, \n"
         "       P.USA_SPOOL_IMPRESSAO_ETIQUETA, \n"
         "       P.TERMINAL_SEM_PORTA_SERIAL, \n"
         "       P.PARIDADE_LEITOR, \n"
         "       P.CONTROLE_FLUXO_LEITOR, \n"
         "       P.TAMANHO_STRING_LEITOR_PH, \n"
         "       P.NUMERO_DECIMAIS_MEDICAO_PH, \n"
         "       P.POSICAO_INICIO_MEDICAO_PH, \n"
         "       P.TAMANHO_MEDICAO_PH, \n"
         "       P.STRING_FIM_LEITOR_PH, \n"
         "       P.STRING_INICIO_LEITOR_PH, \n"
         "       P.CONTROLE_FLUXO_LEITOR_PH, \n"
         "       P.BITS_PARADA_LEITOR_PH, \n"
         "       P.PARIDADE_LEITOR_PH, \n"
         "       P.BITS_DADOS_LEITOR_PH, \n"
         "       P.BITS_SEGUNDOS_LEITOR_PH, \n"
         "       P.PORTA_LEITOR_PH, \n"
         "       P.TIPO_LEITOR_PH, \n"
         "       P.UTILIZA_RFID, \n"
         "       P.UTILIZA_LEITOR_PH, \n"
         "       P.EQUIP_CLAS_CONFIRMACAO_AUTO, \n"
         "       P.EQUIP_CLAS_CARC_INI_STR, \n"
         "       P.EQUIP_CLAS_CARC_FIM_STR, \n"
         "       P.EQUIP_CLAS_UTILIZA, \n"
         "       P.EQUIP_CLAS_PORTA, \n"
         "       P.EQUIP_CLAS_BITS_SEGUNDOS, \n"
         "       P.EQUIP_CLAS_BITS_DADOS, \n"
         "       P.EQUIP_CLAS_PARIDADE, \n"
         "       P.EQUIP_CLAS_BITS_PARADA, \n"
         "       P.EQUIP_CLAS_CONTROLE_FLUXO, \n"
         "       P.EQUIP_CLAS_INICIO_TOUCINHO, \n"
         "       P.EQUIP_CLAS_TAMANHO_TOUCINHO, \n"
         "       P.EQUIP_CLAS_INICIO_LOMBO, \n"
         "       P.EQUIP_CLAS_TAMANHO_LOMBO, \n"
         "       P.EQUIP_CLAS_INICIO_PCM, \n"
         "       P.EQUIP_CLAS_TAMANHO_PCM, \n"
         "       PBI.COMANDO_LEITURA_BALANCA, \n"
         "       PBI.PROTOCOLO_CAPTURA_PESO, \n"
         "       P.TROCAR_PROD_BALANCA_ZERADA, \n"
         "       PBI.COMUNICACAO, \n"
         "       PBI.ID_PARAMETRO_BALANCA_ITEM, \n"
         "       PBI.DETECTAR_PORTA_SERIAL, \n"
         "       PBI.IP, \n"
         "       PBI.IP_PORTA, \n"
         "       P.PORTA_IMPRESSORA_1, \n"
         "       P.PORTA_IMPRESSORA_2, \n"
         "       P.TERMINAL_DIF, \n"
         "       PBI.ID_PARAMETRO_BALANCA_ITEM ID_PARAMETRO_BALANCA_ITEM_1, \n"
         "       NVL(PBI.TAMANHO_BUFFER,0) TAMANHO_BUFFER, \n"
         "       P.ENVIAR_FEEDBACK_LEITOR_SERIAL, \n"
         "       P.TIPO_LEITOR_2, \n"
         "       P.PORTA_LEITOR_2, \n"
         "       P.BITS_SEGUNDOS_LEITOR_2, \n"
         "       P.BITS_DADOS_LEITOR_2, \n"
         "       P.PARIDADE_LEITOR_2, \n"
         "       P.BITS_PARADA_LEITOR_2, \n"
         "       P.CONTROLE_FLUXO_LEITOR_2, \n"
         "       P.TAMANHO_STRING_LEITOR_2, \n"
         "       P.STRING_INICIO_LEITOR_2, \n"
         "       P.STRING_FIM_LEITOR_2, \n"
         "       P.ENV_FEEDBACK_LEITOR_SERIAL_2, \n"
         "       P.ATIVA_LEITOR_2, \n"
         "       P.ID_PARAMETRO_BALANCA, \n" +
         std::string(last_columns) +
         "  FROM ZENDA_PCP.PARAMETRO_BALANCA P, ZENDA_PCP.PARAMETRO_BALANCA_ITEM PBI, "
         "ZENDA_PCP.BALANCA B \n"
         " WHERE P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA(+) \n"
         "   AND PBI.ID_BALANCA = B.ID_BALANCA(+) \n"
         "   AND P.NOME_ESTACAO = :NOME_ESTACAO \n"
         "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA \n";
}

// Narrows a statement built by parametro_terminal_sql to one scale item and binds its three
// parameters. It relies on that statement's PBI alias and on its :NOME_ESTACAO and :CODIGO_EMPRESA
// names. An item ID of 0 means no item was chosen.
void select_terminal(frame::Query& q, std::int64_t empresa_id, const std::string& terminal,
                     std::int64_t item_balanca_id) {
  // Traced with item 7: the condition keeps only item 7's row, and it returns no row if the
  // terminal has no such item, because an outer-joined null never equals 7. With 0,
  // NVL(PBI.PADRAO,1) = 1 keeps items flagged 1 or left unflagged. It also keeps a terminal with
  // no item at all, whose outer-joined PADRAO is null.
  if (item_balanca_id != 0) {
    q.add_condition(" AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
  } else {
    // The terminal's default scale (or one without the flag); the parameter
    // stays in the statement so that both forms bind the same names.
    q.add_condition(" AND NVL(PBI.PADRAO,1)            = 1");
    // Bound to 0 below, this reads 0 = 0 and keeps every row.
    q.add_condition(" AND :ITEM_BALANCA = :ITEM_BALANCA");
  }
  // The binds come after the conditions and are the same in both branches. They fill the two names
  // from parametro_terminal_sql and the item name added above.
  q.set_param("NOME_ESTACAO", db::Value(terminal));
  q.set_param("CODIGO_EMPRESA", db::Value(empresa_id));
  q.set_param("ITEM_BALANCA", db::Value(item_balanca_id));
}

}  // namespace services::abate
