// TExpedicao's statements shared by several bodies (Oracle SQL), and the
// barcode and shelf-life helpers the receiving reads share.
#include "services/shipping/t_expedicao_queries.h"

#include <cmath>

#include "frame/error.h"
#include "services/shipping/t_expedicao.h"
#include "services/slaughter/t_abate_queries.h"

namespace services::expedicao {

namespace {

using db::DataType;

// A column that goes into the generated update. The other FieldDef flags keep their defaults, so
// it is neither key nor where-column.
frame::FieldDef written(const char* name, DataType type) {
  return {.name = name, .type = type, .in_update = true};
}
// A column marked as not belonging to the base table, for values computed in the SELECT or joined
// from other tables. Examples are CODBAR, CODIGO_EMPRESA and QUANTIDADE_CAIXAS, which the update
// table cannot take.
frame::FieldDef read_only(const char* name, DataType type) {
  return {.name = name, .type = type, .base = false};
}

}  // namespace

// The order's receiving items; a return order lists its return items in the
// same shape. Only the columns a receiving read assigns are written.
const frame::QueryDef& tItemRecebimento = queries().add({
    .name = "tItemRecebimento",
    .sql =
        "SELECT it.ID_ITEM_RECEPCAO_PRODUTO, it.ID_RECEPCAO_PRODUTO, it.SEQUENCIAL_PRODUTO,\n"
        "       it.NUMERO_CAIXA, it.CODIGO_ALMOXARIFADO, it.QUANTIDADE, it.PESO, "
        "it.FORMA_ENTRADA,\n"
        "       it.USUARIO, it.DATA_PRODUCAO, it.ID_DESTINO_RECEPCAO_PRODUTO, it.TARA_EMBALAGEM,\n"
        "       it.TARA_CAIXA, it.TARA_TOTAL, it.ID_IDIOMA, it.SEQUENCIA_RASTREABILIDADE, "
        "it.BANDA,\n"
        "       it.ID_RECEPCAO_ITEM_RASTREADO, it.SEQUENCIAL_PRODUTO_ORIGEM, it.DATA_ABATE,\n"
        "       it.DATA_VALIDADE, it.NUMERO_LOTE, it.ID_GANCHEIRA, it.QUANTIDADE_GANCHEIRA,\n"
        "       it.ETIQUETA_FORNECEDOR, it.ID_PALLET, it.NUMERO_NOTA_ENTRADA, it.NOME_TERMINAL,\n"
        "       '                             ' CODBAR, r.CODIGO_EMPRESA, r.TIPO_RECEPCAO,\n"
        "       it.ID_RECEPCAO_ITEM_PROGRAMADO, it.DATA_RECEPCIONADA, 0 ID_TABELA_PCP,\n"
        "       ' ' TIPO_ESTOQUE, 0 POSSUI_COMPOSICAO, 0 SEQUENCIAL_PRODUTO_INFORMADO,\n"
        "       it.INCOMPLETA, 0 QTDE_VOLUME, 0 DIAS_VALIDADE, to_char(it.SIF) SIF,\n"
        "       nvl(it.ID_ENDERECO_ALMOXARIFADO, 0) ID_ENDERECO_ALMOXARIFADO,\n"
        "       nvl(it.ID_CAMARA, 0) ID_CAMARA\n"
        "  FROM zenda_ven.item_recepcao_produto it, zenda_ven.recepcao_produto r\n"
        " WHERE it.id_recepcao_produto = :id_recepcao_produto\n"
        "   AND r.id_recepcao_produto = it.id_recepcao_produto\n"
        "   AND r.tipo_recepcao <> 'D'\n"
        "UNION ALL\n"
        "SELECT i.ID_ITEM_LOTE_DEVOLUCAO, r.ID_RECEPCAO_PRODUTO, i.SEQUENCIAL_PRODUTO,\n"
        "       i.NUMERO_CAIXA, i.CODIGO_ALMOXARIFADO, i.QUANTIDADE, i.PESO, r.FORMA_ENTRADA,\n"
        "       NULL, i.DATA_PRODUCAO, i.ID_DESTINO_DEVOLUCAO, i.TARA_EMBALAGEM, i.TARA_CAIXA,\n"
        "       i.TARA_TOTAL, i.ID_IDIOMA, 0, NULL, 0, 0, i.DATA_ABATE, i.DATA_VALIDADE, NULL, 0, "
        "0,\n"
        "       NULL, i.ID_PALLET, r.NUMERO_NOTA_ENTRADA, NULL,\n"
        "       '                             ', r.CODIGO_EMPRESA, r.TIPO_RECEPCAO, 0, NULL, 0,\n"
        "       ' ', 0, 0, 0, 0, 0, i.CODIGO_SIF, 0, 0\n"
        "  FROM zenda_ven.item_lote_devolucao i, zenda_ven.lote_devolucao d,\n"
        "       zenda_ven.recepcao_produto r\n"
        " WHERE r.id_recepcao_produto = :id_recepcao_produto\n"
        "   AND r.tipo_recepcao = 'D'\n"
        "   AND d.id_recepcao_produto = r.id_recepcao_produto\n"
        "   AND i.id_lote_devolucao = d.id_lote_devolucao",
    .fields =
        {
            {.name = "ID_ITEM_RECEPCAO_PRODUTO",
             .type = DataType::Integer,
             .in_key = true,
             .in_where = true,
             .in_update = true},
            written("ID_RECEPCAO_PRODUTO", DataType::Integer),
            written("SEQUENCIAL_PRODUTO", DataType::Integer),
            written("NUMERO_CAIXA", DataType::Text),
            written("CODIGO_ALMOXARIFADO", DataType::Integer),
            written("QUANTIDADE", DataType::Decimal),
            written("PESO", DataType::Decimal),
            written("FORMA_ENTRADA", DataType::Text),
            written("USUARIO", DataType::Text),
            written("DATA_PRODUCAO", DataType::DateTime),
            written("ID_DESTINO_RECEPCAO_PRODUTO", DataType::Integer),
            written("TARA_EMBALAGEM", DataType::Decimal),
            written("TARA_CAIXA", DataType::Decimal),
            written("TARA_TOTAL", DataType::Decimal),
            written("ID_IDIOMA", DataType::Integer),
            written("SEQUENCIA_RASTREABILIDADE", DataType::Integer),
            written("BANDA", DataType::Text),
            written("ID_RECEPCAO_ITEM_RASTREADO", DataType::Integer),
            written("SEQUENCIAL_PRODUTO_ORIGEM", DataType::Integer),
            written("DATA_ABATE", DataType::DateTime),
            written("DATA_VALIDADE", DataType::DateTime),
            written("NUMERO_LOTE", DataType::Text),
            written("ID_GANCHEIRA", DataType::Integer),
            written("QUANTIDADE_GANCHEIRA", DataType::Integer),
            written("ETIQUETA_FORNECEDOR", DataType::Text),
            written("ID_PALLET", DataType::Integer),
            written("NUMERO_NOTA_ENTRADA", DataType::Integer),
            written("NOME_TERMINAL", DataType::Text),
            read_only("CODBAR", DataType::Text),
            read_only("CODIGO_EMPRESA", DataType::Integer),
            read_only("TIPO_RECEPCAO", DataType::Text),
            written("ID_RECEPCAO_ITEM_PROGRAMADO", DataType::Integer),
            written("DATA_RECEPCIONADA", DataType::DateTime),
            written("ID_TABELA_PCP", DataType::Integer),
            read_only("TIPO_ESTOQUE", DataType::Text),
            written("POSSUI_COMPOSICAO", DataType::Integer),
            read_only("SEQUENCIAL_PRODUTO_INFORMADO", DataType::Integer),
            written("INCOMPLETA", DataType::Integer),
            read_only("QTDE_VOLUME", DataType::Integer),
            written("DIAS_VALIDADE", DataType::Integer),
            written("SIF", DataType::Text),
            written("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            written("ID_CAMARA", DataType::Integer),
        },
    .update_table = "zenda_ven.item_recepcao_produto",
});

// The boxes on a pallet count their pieces when the product moves by piece
// ("L"), else one each; shipped, cancelled and loaded boxes do not count.
const frame::QueryDef& tPallet = queries().add({
    .name = "tPallet",
    .sql = "SELECT pl.ID_PALLET, pl.SEQUENCIAL_PRODUTO, pl.CODIGO_CLIENTE, pl.ID_ORDEM_VENDA,\n"
           "       pl.ID_CAMARA, pl.ID_ENDERECO_ALMOXARIFADO, pl.CODIGO_ALMOXARIFADO,\n"
           "       pl.ID_LAYOUT_EXP_PALLET, pl.ID_LAYOUT_EXP_CAIXA, pl.DATA_ABERTURA,\n"
           "       pl.USUARIO_ABERTURA, pl.ORIGEM, pl.SITUACAO, pl.DESMONTAR_AUTOMATICO,\n"
           "       pl.TARA_PALLET, pl.TARA_RACK, pl.TARA_STRECH, pl.TARA_CANTONEIRA,\n"
           "       pl.QUANTIDADE_PADRAO, pl.QUANTIDADE_MINIMA, pl.QUANTIDADE_MAXIMA,\n"
           "       pr.DESCRICAO DESCRICAO_PRODUTO, c.DESCRICAO DESCRICAO_CAMARA,\n"
           "       e.DESCRICAO DESCRICAO_ENDERECO,\n"
           "       (SELECT NVL(SUM(DECODE(p.forma_movimentacao , 'L', l.quantidade, 1)), 0)"
           " FROM zenda_pcp.lote_entrada l, zenda_ven.produto p\n"
           "         WHERE p.sequencial_produto = l.sequencial_produto\n"
           "           AND l.id_pallet = pl.id_pallet\n"
           "           AND l.expedido = 0\n"
           "           AND l.cancelado = 0\n"
           "           AND l.id_item_pedido_lote is null) QUANTIDADE_CAIXAS,\n"
           "       DECODE(pl.SITUACAO, 'I', 'Incompleto', 'Completo') SITUACAO_DESCRICAO,\n"
           "       0 DESMONTAR, 0 ENCERRAR_PALLET\n"
           "  FROM zenda_pcp.pallet pl, zenda_ven.produto pr, zenda_mat.camara c,\n"
           "       zenda_mat.endereco_almoxarifado e\n"
           " WHERE pl.id_pallet = :ID_PALLET\n"
           "   AND pr.sequencial_produto(+) = pl.sequencial_produto\n"
           "   AND c.id_camara(+) = pl.id_camara\n"
           "   AND e.id_endereco_almoxarifado(+) = pl.id_endereco_almoxarifado",
    .fields =
        {
            {.name = "ID_PALLET",
             .type = DataType::Integer,
             .in_key = true,
             .in_where = true,
             .in_update = true},
            written("SEQUENCIAL_PRODUTO", DataType::Integer),
            written("CODIGO_CLIENTE", DataType::Integer),
            written("ID_ORDEM_VENDA", DataType::Integer),
            written("ID_CAMARA", DataType::Integer),
            written("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            written("CODIGO_ALMOXARIFADO", DataType::Integer),
            written("ID_LAYOUT_EXP_PALLET", DataType::Integer),
            written("ID_LAYOUT_EXP_CAIXA", DataType::Integer),
            written("DATA_ABERTURA", DataType::DateTime),
            written("USUARIO_ABERTURA", DataType::Text),
            written("ORIGEM", DataType::Text),
            written("SITUACAO", DataType::Text),
            written("DESMONTAR_AUTOMATICO", DataType::Integer),
            written("TARA_PALLET", DataType::Decimal),
            written("TARA_RACK", DataType::Decimal),
            written("TARA_STRECH", DataType::Decimal),
            written("TARA_CANTONEIRA", DataType::Decimal),
            written("QUANTIDADE_PADRAO", DataType::Integer),
            written("QUANTIDADE_MINIMA", DataType::Integer),
            written("QUANTIDADE_MAXIMA", DataType::Integer),
            read_only("DESCRICAO_PRODUTO", DataType::Text),
            read_only("DESCRICAO_CAMARA", DataType::Text),
            read_only("DESCRICAO_ENDERECO", DataType::Text),
            read_only("QUANTIDADE_CAIXAS", DataType::Decimal),
            read_only("SITUACAO_DESCRICAO", DataType::Text),
            read_only("DESMONTAR", DataType::Integer),
            read_only("ENCERRAR_PALLET", DataType::Integer),
        },
    .update_table = "zenda_pcp.pallet",
});

// Programmed products of an order that are due, or, for an order that counts
// entry forms, one row of nulls per entry-form row of that form.
const frame::QueryDef& qValidaProdutoProgramadoRecepcao = queries().add({
    .name = "qValidaProdutoProgramadoRecepcao",
    .sql = "SELECT rip.id_recepcao_item_programado, nvl(r.paletizar, 0) paletizar,\n"
           "       r.tipo_pallet, r.id_modelo_pallet\n"
           "  FROM zenda_ven.recepcao_item_programado rip, zenda_ven.recepcao_produto r\n"
           " WHERE :PRODUTO_NAO_PROGRAMADO = 0\n"
           "   AND r.id_recepcao_produto = :ID_RECECPAO_PRODUTO\n"
           "   AND rip.id_recepcao_produto = r.id_recepcao_produto\n"
           "   AND rip.sequencial_produto = :SEQUENCIAL_PRODUTO\n"
           "   AND nvl(r.utiliza_recepcao_forma_entrada, 0) = 0\n"
           "   AND r.data_recepcao <= sysdate\n"
           "UNION ALL\n"
           "SELECT NULL, NULL, NULL, NULL\n"
           "  FROM zenda_ven.recepcao_forma_entrada f, zenda_ven.recepcao_produto r\n"
           " WHERE :PRODUTO_NAO_PROGRAMADO = 1\n"
           "   AND r.id_recepcao_produto = :ID_RECECPAO_PRODUTO\n"
           "   AND f.id_recepcao_produto = r.id_recepcao_produto\n"
           "   AND f.forma_entrada = :FORMA_ENTRADA\n"
           "   AND r.utiliza_recepcao_forma_entrada = 1\n"
           "   AND r.data_recepcao <= sysdate",
});

// The products the composition function lists that have no composition of
// their own.
const frame::QueryDef& qProdutoProgramadoComposicao = queries().add({
    .name = "qProdutoProgramadoComposicao",
    .sql =
        "SELECT p.CODIGO_PRODUTO, p.DESCRICAO, p.SEQUENCIAL_PRODUTO\n"
        "  FROM TABLE(zenda_ven.pkg_produto.ppl_composicao(:SEQUENCIAL_PRODUTO_ORIGEM, 0, 0)) c,\n"
        "       ZENDA_VEN.PRODUTO p\n"
        " WHERE p.SEQUENCIAL_PRODUTO = c.SEQUENCIAL_PRODUTO\n"
        "   AND NOT EXISTS (SELECT 1 FROM zenda_ven.composicao x\n"
        "                    WHERE x.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO)",
});

// The company's receiving settings, filtered by codigo_empresa. life_control_allows reads only
// UTILIZA_CONTROLE_VIDA_RECEP, and only from the first row returned. An empty result there counts
// as control switched off.
const frame::QueryDef& tParamRecebimento = queries().add({
    .name = "tParamRecebimento",
    .sql = "SELECT SOLICITA_PLACA_RECEPCAO, PALLETIZA_AUTOMATICO_RECEPCAO,\n"
           "       ID_PALLET_RECEPCAO_PRODUTO, ID_LAYOUT_TESTEIRA_RECEPCAO,\n"
           "       ID_LAYOUT_TENDAL_RECEPCAO, UTILIZA_DATA_ABATE_RECEPCAO,\n"
           "       UTILIZA_DATA_VALIDADE_RECEPCAO, UTILIZA_NUMERO_LOTE_RECEPCAO,\n"
           "       OBRIGA_DATA_VALIDADE_RECEPCAO, OBRIGA_NUMERO_LOTE_RECEPCAO,\n"
           "       OBRIGA_SIF_COMPRA_PRODUTOS, SOLICITA_SIF_COMPRA_PRODUTOS,\n"
           "       UTILIZA_LEITURA_ETQ_FORNECEDOR, TARA_RECEPCAO, ARREDONDA_PESO_GANCHEIRA,\n"
           "       CONFIRMAR_PESO_TRANSFERENCIA, OBRIG_INF_TRANSP_RECEPCAO,\n"
           "       UTILIZA_ALMOX_PADRAO_RECEPCAO, ALMOXARIFADO_PADRAO_RECEPCAO,\n"
           "       VALIDA_DOC_REC_TRANSF_PRODUTO, UTILIZA_TRANSF_PROD_RASTREADO,\n"
           "       UTILIZA_DATA_PRODUCAO_RECEPCAO, UTILIZA_QTDE_PECAS_RECEPCAO,\n"
           "       OBRIGA_QTDE_PECAS_RECEPCAO, OBRIGA_DATA_PRODUCAO_RECEPCAO,\n"
           "       OBRIGA_DATA_ABATE_RECEPCAO, UTILIZA_CONTROLE_VIDA_RECEP,\n"
           "       ID_LAYOUT_ETIQUETA_LOTE_RECEP\n"
           "  FROM zenda_ven.parametros\n"
           " WHERE codigo_empresa = :codigo_empresa",
});

// Gives a row with PERMITE_RECEPCIONAR = 1 only when the user has a permission row for the company
// and that company also has a parameters row. No row means no permission. life_control_allows
// accepts a row only when its first column is non-zero.
const frame::QueryDef& tUsuarioPermissaoVidaProduto = queries().add({
    .name = "tUsuarioPermissaoVidaProduto",
    .sql = "SELECT 1 PERMITE_RECEPCIONAR\n"
           "  FROM ZENDA_VEN.PERMISSAO_CONTROLE_VIDA_RECEP pc, ZENDA_VEN.PARAMETROS pa\n"
           " WHERE pa.CODIGO_EMPRESA = pc.CODIGO_EMPRESA\n"
           "   AND pc.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
           "   AND pc.USUARIO = :USUARIO",
});

// The receiving docks read the terminal's own chamber flag where the
// slaughter terminals read the scale model's weight positions.
const frame::QueryDef& qParametroTerminal = queries().add({
    .name = "qParametroTerminal",
    .sql = abate::parametro_terminal_sql("       P.PERMITE_ENDERECAR_CAMARA \n"),
});

namespace {

// The fields of the barcode layout for one code length; with an empty
// COLUNA_RELACIONADA every field of the layout.
const frame::QueryDef& qParamCodigoBarras = queries().add({
    .name = "qParamCodigoBarras",
    .sql = "SELECT I.ID_PARAMETRO_CODIGO_BARRAS, I.SEQUENCIA, I.COLUNA_RELACIONADA, I.POSICAO,\n"
           "       I.QTD_DIGITOS, I.DESCRICAO, P.CAMPO_CHAVE\n"
           "  FROM ZENDA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I, ZENDA_PCP.PARAMETRO_CODIGO_BARRAS P\n"
           " WHERE P.ID_PARAMETRO_CODIGO_BARRAS = I.ID_PARAMETRO_CODIGO_BARRAS\n"
           "   AND P.CAMPO_CHAVE = :CAMPO_CHAVE\n"
           "   AND NVL(I.COLUNA_RELACIONADA, ' ') = DECODE(:COLUNA_RELACIONADA, NULL,"
           " NVL(I.COLUNA_RELACIONADA, ' '), :COLUNA_RELACIONADA)\n"
           " ORDER BY I.SEQUENCIA",
});

// Text of the named column in one row of the layout, or an empty string when the result has no
// such column. Going through text_of makes a decimal like 12.0 compare as 12.
std::string rows_field(const db::ResultSet& rs, std::size_t row, const char* name) {
  // column_index gives a negative value for an absent column, which the next line treats as empty
  // text.
  const int i = rs.column_index(name);
  return i < 0 ? std::string() : text_of(rs.rows[row][static_cast<std::size_t>(i)]);
}

// The part of `code` at a 1-based position, `digits` long (cut at the end).
std::string part_of(const std::string& code, const db::ResultSet& rs, std::size_t row) {
  // Unlike rows_field, these indexes are used without a check, so the layout query must keep its
  // POSICAO and QTD_DIGITOS columns.
  const int pos = rs.column_index("POSICAO");
  const int len = rs.column_index("QTD_DIGITOS");
  const db::Value& p = rs.rows[row][static_cast<std::size_t>(pos)];
  const db::Value& l = rs.rows[row][static_cast<std::size_t>(len)];
  // A null position means the field starts at the first character. A null length gives zero
  // digits, which yields an empty part below.
  const std::int64_t start = p.is_null() ? 1 : p.as_integer();
  const std::int64_t count = l.is_null() ? 0 : l.as_integer();
  // Empty for a position before 1, a non-positive length or a start past the end of the code. For
  // a 12-character code, POSICAO 13 gives "" while POSICAO 12 still gives the last character.
  if (start < 1 || count <= 0 || static_cast<std::size_t>(start) > code.size()) return {};
  // substr stops at the end of the string, so a field running past it is cut short. For code
  // 789123456012, POSICAO 4 with QTD_DIGITOS 5 gives 12345, while POSICAO 10 with QTD_DIGITOS 5
  // gives only 012.
  return code.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

}  // namespace

// Looks up the barcode layout keyed by the code's length and cuts the box number out of the code.
// The box is the first NUMERO_CAIXA field in SEQUENCIA order, followed by the first CODIGO_FABRICA
// field when the layout has one. Example: a 12-character code with NUMERO_CAIXA at 1 for 9 digits
// and CODIGO_FABRICA at 10 for 3 gives the first nine characters followed by the last three.
std::string box_number_of(db::Connection& connection, const std::string& code) {
  // The null COLUNA_RELACIONADA makes the DECODE in qParamCodigoBarras match every field of the
  // layout, so both searches below run over one result.
  const db::ResultSet layout = connection.query(
      qParamCodigoBarras.sql,
      {{"CAMPO_CHAVE", db::Value(std::int64_t(code.size()))}, {"COLUNA_RELACIONADA", db::Value()}});
  // No layout for this code length is an error naming the length. A 13-character code with only
  // 12-character layouts fails here.
  if (layout.rows.empty())
    throw frame::Error("Código de Barras com " + std::to_string(code.size()) +
                       " posições não parametrizado");
  std::string box;
  bool found = false;
  // Stops at the first NUMERO_CAIXA field; any later one in the layout is ignored.
  for (std::size_t r = 0; r < layout.rows.size() && !found; ++r) {
    if (rows_field(layout, r, "COLUNA_RELACIONADA") != "NUMERO_CAIXA") continue;
    box = part_of(code, layout, r);
    found = true;
  }
  // A layout without a NUMERO_CAIXA field is an error even when it has other fields.
  if (!found) throw frame::Error("Campo \"NUMERO CAIXA\" não parametrizado no codbar");
  // The factory code is optional: with no CODIGO_FABRICA field the box number is returned alone.
  for (std::size_t r = 0; r < layout.rows.size(); ++r) {
    if (rows_field(layout, r, "COLUNA_RELACIONADA") != "CODIGO_FABRICA") continue;
    box += part_of(code, layout, r);
    break;
  }
  return box;
}

// Decides whether a box may be received under the shelf-life control. It answers true whenever the
// control does not apply: no parameters row or no flag column, a flag other than 1, or no
// production date. Otherwise a box younger than a third of its shelf life passes. An older one
// passes only if the user holds the life-control permission for the company.
bool life_control_allows(db::Connection& connection, const db::Value& codigo_empresa,
                         const std::string& usuario, const db::Value& dias_validade,
                         const db::Value& producao) {
  const db::ResultSet params =
      connection.query(tParamRecebimento.sql, {{"codigo_empresa", codigo_empresa}});
  const int flag = params.column_index("UTILIZA_CONTROLE_VIDA_RECEP");
  if (params.rows.empty() || flag < 0) return true;
  const db::Value& on = params.rows[0][static_cast<std::size_t>(flag)];
  if (on.is_null() || on.as_integer() != 1) return true;
  if (producao.is_null()) return true;
  // The whole day of (today - shelf life / 3): a box produced before it has
  // lived more than a third of its life.
  const double shelf = dias_validade.is_null() ? 0 : number_of(dias_validade, "DIAS_VALIDADE");
  // Checked only after the control is known to be on, so a malformed date is reported as a bad
  // argument only where it matters.
  if (!producao.is_datetime())
    throw frame::Error("'" + producao.as_text() + "' não é uma data de produção válida",
                       frame::ErrorKind::BadArgument);
  // Day numbers counted from midnight (Julian days start at noon).
  const double today = db::DateTime::now().date_only().julian_day + 0.5;
  // Example: with 10 days of shelf life, today minus 3.33 floors to four days back. A box produced
  // four days ago passes, while one produced five days ago needs the permission. With 90 days the
  // limit is exactly 30 days back.
  const double limit = std::floor(today - shelf / 3.0);
  const double day = std::floor(producao.datetime().julian_day + 0.5);
  // The limit day itself still passes, since the comparison is inclusive.
  if (day >= limit) return true;
  // Only reached for an over-aged box, so the permission query runs only when the control would
  // refuse.
  const db::ResultSet permission = connection.query(
      tUsuarioPermissaoVidaProduto.sql, {{"CODIGO_EMPRESA", codigo_empresa}, {"USUARIO", usuario}});
  return !permission.rows.empty() && permission.rows[0][0].as_integer() != 0;
}

// Text of a database value as the receiving code compares and shows it: null becomes an empty
// string. A whole decimal prints without a fraction, so 851.0 gives "851", while 12.5 keeps the
// value's own text.
std::string text_of(const db::Value& value) {
  if (value.is_null()) return {};
  if (value.is_decimal()) {
    const double d = value.decimal();
    // 9.0e15 lies below 2^53, so every whole value that passes is exact in a double and fits the
    // int64 cast.
    if (std::nearbyint(d) == d && std::fabs(d) < 9.0e15)
      return std::to_string(static_cast<std::int64_t>(d));
  }
  return value.as_text();
}

// A numeric value for a named field: null and empty text both count as 0. Any value the conversion
// rejects becomes a bad-argument error naming the field. For example, "abc" for DIAS_VALIDADE
// gives 'abc' não é um valor numérico válido para DIAS_VALIDADE.
double number_of(const db::Value& value, const std::string& field) {
  if (value.is_null()) return 0;
  try {
    // An empty text is answered before as_double is tried, so a blank field is zero rather than an
    // error.
    if (value.is_text() && value.text().empty()) return 0;
    return value.as_double();
  } catch (const std::exception&) {
    // The original exception is replaced, so callers see only the frame error with the
    // bad-argument kind.
    throw frame::Error("'" + value.as_text() + "' não é um valor numérico válido para " + field,
                       frame::ErrorKind::BadArgument);
  }
}

}  // namespace services::expedicao
