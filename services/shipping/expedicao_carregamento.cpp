// TExpedicao: load lists at the shipping dock. A terminal reads today's load
// lists, their customer orders, order items and loaded boxes, loads boxes and
// sends them back as change sets; marking an order item, an order or the
// whole load list shipped lets the business system recompute and close it.
#include "services/shipping/expedicao_carregamento.h"

#include <algorithm>

#include "frame/change_applier.h"
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "services/shipping/expedicao_valores.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace expedicao {

namespace {

using db::DataType;
using db::Value;

// A load list is listed for the week up to now; with billing form "R" only
// while it carries no seal. It shows as closed only while every counted
// order is shipped.
const frame::QueryDef& tRomaneio = queries().add({
    .name = "tRomaneio",
    .sql =
        "SELECT r.SEQUENCIAL_ROMANEIO,\n"
        "       case when pedido.expedido <> pedido.pedido then 0 else  "
        "nvl(r.expedicao_encerrada,0)end EXPEDICAO_ENCERRADA,\n"
        "       r.CODIGO_EMPRESA, NVL(r.PLACA_VEICULO, 'Sem Placa') PLACA_VEICULO,\n"
        "       (SELECT MIN(rv.DESCRICAO) FROM zenda_ven.pedido p, zenda_ven.regiao_venda rv\n"
        "         WHERE p.SEQUENCIAL_ROMANEIO = r.SEQUENCIAL_ROMANEIO\n"
        "           AND rv.SEQUENCIAL_REGIAO_VENDA = p.SEQUENCIAL_REGIAO_VENDA) "
        "NOME_REGIAO_VENDA,\n"
        "       NVL(caixas.HORARIO_INICIO, '--:--') HORARIO_INICIO,\n"
        "       NVL(caixas.QUANTIDADE_EXPEDIDA, 0) QUANTIDADE_EXPEDIDA,\n"
        "       NVL(itens.QUANTIDADE_CAIXAS_PEDIDO, 0) QUANTIDADE_CAIXAS_PEDIDO,\n"
        "       SUBSTR((SELECT MIN(rp.NOME) FROM zenda_ven.pedido p, zenda_ven.representante rp\n"
        "                WHERE p.SEQUENCIAL_ROMANEIO = r.SEQUENCIAL_ROMANEIO\n"
        "                  AND rp.CODIGO_REPRESENTANTE = p.CODIGO_REPRESENTANTE), 1, 15)"
        " NOME_REPRESENTANTE,\n"
        "       nvl(pedido.expedido,0)||'/'||NVL(pedido.pedido, 0) STATUS_QUANTIDADE,\n"
        "       NVL(pedido.PEDIDO, 0) PEDIDO, NVL(pedido.EXPEDIDO, 0) EXPEDIDO,\n"
        "       DECODE(pa.IMPRIME_ETQ_CLIENTE_EXPEDICAO, 'N', 0, 1) "
        "IMPRIME_ETQ_CLIENTE_EXPEDICAO,\n"
        "       pa.LAYOUT_ETQ_CLIENTE_EXPEDICAO, pa.TRAVA_DATA_VALIDADE_EXPEDICAO,\n"
        "       pa.LIMITE_DIAS_ENTREGA, r.OBSERVACOES, TRUNC(r.DATA) DATA, r.QUANTIDADE_GANCHO,\n"
        "       r.QUANTIDADE_PALLET, pa.ATIVA_CONTROLE_LOG_ETIQUETA\n"
        "  FROM zenda_ven.romaneio r, zenda.config_zenda c, zenda_ven.parametros pa,\n"
        "       (SELECT p.SEQUENCIAL_ROMANEIO, COUNT(*) PEDIDO,\n"
        "               SUM(DECODE(p.EXPEDIDO, 1, 1, 0)) EXPEDIDO\n"
        "          FROM zenda_ven.pedido p\n"
        "         WHERE p.SITUACAO <> 'C'\n"
        "           AND NVL(p.SITUACAO_SINTEGRA, 'X') NOT IN ('N', 'B')\n"
        "           AND p.REENTREGA = 0\n"
        "           AND EXISTS (SELECT 1 FROM zenda_ven.item_pedido ip\n"
        "                        WHERE ip.SEQUENCIAL_PEDIDO = p.SEQUENCIAL_PEDIDO\n"
        "                          AND ip.MODO_EMBARQUE = 'L')\n"
        "         GROUP BY p.SEQUENCIAL_ROMANEIO) pedido,\n"
        "       (SELECT p.SEQUENCIAL_ROMANEIO, COUNT(ipl.ID_ITEM_PEDIDO_LOTE) "
        "QUANTIDADE_EXPEDIDA,\n"
        "               to_char(min(ipl.data_movimentacao),'hh24:mi') HORARIO_INICIO\n"
        "          FROM zenda_ven.pedido p, zenda_ven.item_pedido ip, zenda_ven.item_pedido_lote "
        "ipl\n"
        "         WHERE ip.SEQUENCIAL_PEDIDO = p.SEQUENCIAL_PEDIDO\n"
        "           AND ipl.SEQUENCIAL_ITEM_PEDIDO = ip.SEQUENCIAL_ITEM_PEDIDO\n"
        "           AND p.SITUACAO <> 'C'\n"
        "           AND NVL(p.SITUACAO_SINTEGRA, 'X') NOT IN ('N', 'B')\n"
        "         GROUP BY p.SEQUENCIAL_ROMANEIO) caixas,\n"
        "       (SELECT p.SEQUENCIAL_ROMANEIO,\n"
        "               SUM(DECODE(ip.TIPO_UNIDADE_MEDIDA, 'P', round(ip.quantidade /  "
        "nvl(nvl(ip.peso_medio_estoque,pr.peso_liquido),1)), ip.QUANTIDADE))"
        " QUANTIDADE_CAIXAS_PEDIDO\n"
        "          FROM zenda_ven.pedido p, zenda_ven.item_pedido ip, zenda_ven.produto pr\n"
        "         WHERE ip.SEQUENCIAL_PEDIDO = p.SEQUENCIAL_PEDIDO\n"
        "           AND pr.SEQUENCIAL_PRODUTO = ip.SEQUENCIAL_PRODUTO\n"
        "           AND p.SITUACAO <> 'C'\n"
        "           AND NVL(p.SITUACAO_SINTEGRA, 'X') NOT IN ('N', 'B')\n"
        "         GROUP BY p.SEQUENCIAL_ROMANEIO) itens\n"
        " WHERE r.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND r.EXPEDIDO = 1\n"
        "   AND r.DATA between trunc(sysdate)-7 and sysdate\n"
        "   AND (((r.numero_lacre is null) and (c.forma_faturamento = 'R')) or "
        "(c.forma_faturamento = 'P'))\n"
        "   AND pa.CODIGO_EMPRESA(+) = r.CODIGO_EMPRESA\n"
        "   AND pedido.SEQUENCIAL_ROMANEIO(+) = r.SEQUENCIAL_ROMANEIO\n"
        "   AND caixas.SEQUENCIAL_ROMANEIO(+) = r.SEQUENCIAL_ROMANEIO\n"
        "   AND itens.SEQUENCIAL_ROMANEIO(+) = r.SEQUENCIAL_ROMANEIO\n"
        " ORDER BY r.SEQUENCIAL_ROMANEIO",
    .fields =
        {
            campo_chave("SEQUENCIAL_ROMANEIO", DataType::Integer),
            campo_gravado("EXPEDICAO_ENCERRADA", DataType::Integer),
            campo_gravado("CODIGO_EMPRESA", DataType::Integer),
            campo_gravado("PLACA_VEICULO", DataType::Text),
            campo_exibido("NOME_REGIAO_VENDA", DataType::Text),
            campo_exibido("HORARIO_INICIO", DataType::Text),
            campo_exibido("QUANTIDADE_EXPEDIDA", DataType::Integer),
            campo_exibido("QUANTIDADE_CAIXAS_PEDIDO", DataType::Decimal),
            campo_exibido("NOME_REPRESENTANTE", DataType::Text),
            campo_exibido("STATUS_QUANTIDADE", DataType::Text),
            campo_exibido("PEDIDO", DataType::Integer),
            campo_exibido("EXPEDIDO", DataType::Integer),
            campo_exibido("IMPRIME_ETQ_CLIENTE_EXPEDICAO", DataType::Integer),
            campo_exibido("LAYOUT_ETQ_CLIENTE_EXPEDICAO", DataType::Integer),
            campo_exibido("TRAVA_DATA_VALIDADE_EXPEDICAO", DataType::Integer),
            campo_exibido("LIMITE_DIAS_ENTREGA", DataType::Integer),
            campo_gravado("OBSERVACOES", DataType::Text),
            campo_exibido("DATA", DataType::DateTime),
            campo_gravado("QUANTIDADE_GANCHO", DataType::Integer),
            campo_gravado("QUANTIDADE_PALLET", DataType::Integer),
            campo_exibido("ATIVA_CONTROLE_LOG_ETIQUETA", DataType::Integer),
        },
    .update_table = "zenda_ven.romaneio",
});

// The customer orders a load list carries, as loading counts them.
const frame::QueryDef& tPedidos = queries().add({
    .name = "tPedidos",
    .sql =
        "SELECT p.SEQUENCIAL_ROMANEIO, p.SEQUENCIAL_PEDIDO, p.SITUACAO, p.SITUACAO_SINTEGRA,\n"
        "       p.EXPEDIDO, p.ORDEM_CARREGAMENTO, TRUNC(p.ORDEM_CARREGAMENTO)"
        " ORDEM_CARREGAMENTO_TELA,\n"
        "       p.CODIGO_CLIENTE, INITCAP(c.RAZAO_SOCIAL) NOME_CLIENTE, p.CODIGO_REPRESENTANTE,\n"
        "       rp.NOME NOME_REPRESENTANTE, p.OBSERVACAO OBSERVACAO_EXPEDICAO\n"
        "  FROM zenda_ven.pedido p\n"
        "  LEFT JOIN zenda_fin.cliente c ON c.CODIGO_CLIENTE = p.CODIGO_CLIENTE\n"
        "  LEFT JOIN zenda_ven.representante rp ON rp.CODIGO_REPRESENTANTE = "
        "p.CODIGO_REPRESENTANTE\n"
        " WHERE p.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
        "   AND p.SITUACAO <> 'C'\n"
        "   AND p.REENTREGA = 0\n"
        "   AND nvl(p.situacao_sintegra,'X') not in ('N','B')\n"
        "   AND EXISTS (SELECT 1 FROM zenda_ven.item_pedido ip\n"
        "                WHERE ip.SEQUENCIAL_PEDIDO = p.SEQUENCIAL_PEDIDO\n"
        "                  AND ip.MODO_EMBARQUE = 'L')",
    .fields =
        {
            campo_gravado("SEQUENCIAL_ROMANEIO", DataType::Integer),
            campo_chave("SEQUENCIAL_PEDIDO", DataType::Integer),
            campo_gravado("SITUACAO", DataType::Text),
            campo_gravado("SITUACAO_SINTEGRA", DataType::Text),
            campo_gravado("EXPEDIDO", DataType::Integer),
            campo_gravado("ORDEM_CARREGAMENTO", DataType::Decimal),
            campo_exibido("ORDEM_CARREGAMENTO_TELA", DataType::Integer),
            campo_exibido("CODIGO_CLIENTE", DataType::Integer),
            campo_exibido("NOME_CLIENTE", DataType::Text),
            campo_exibido("CODIGO_REPRESENTANTE", DataType::Integer),
            campo_exibido("NOME_REPRESENTANTE", DataType::Text),
            campo_exibido("OBSERVACAO_EXPEDICAO", DataType::Text),
        },
    .update_table = "zenda_ven.pedido",
});

// The order items loaded by the truck ("L"), with the product settings the
// terminal checks while loading. Only the item's own columns are written.
const frame::QueryDef& tItemPedido = queries().add({
    .name = "tItemPedido",
    .sql = "SELECT ip.SEQUENCIAL_ITEM_PEDIDO, ip.SEQUENCIAL_PEDIDO, ip.SEQUENCIAL_PRODUTO,"
           " ip.QUANTIDADE,\n"
           "       DECODE(ip.TIPO_UNIDADE_MEDIDA, 'P', round(ip.quantidade /  "
           "nvl(nvl(ip.peso_medio_estoque,pr.peso_liquido),1)), ip.QUANTIDADE)"
           " QUANTIDADE_PEDIDO_TELA,\n"
           "       ip.TIPO_UNIDADE_MEDIDA, ip.PESO_MEDIO_ESTOQUE, pr.CODIGO_PRODUTO,\n"
           "       INITCAP(pr.DESCRICAO) DESCRICAO, pr.PESO_LIQUIDO, ip.EXPEDIDO, "
           "pr.EMITIR_ETIQUETA,\n"
           "       ip.PERMITE_CARREGAR_PRODUCAO_DIA, NVL(ip.DESATIVAR_CONTRATO, 0) "
           "DESATIVAR_CONTRATO,\n"
           "       ip.ID_CONTRATO, ip.ID_TABELA_PCP, ip.PESO_MINIMO_EXPEDICAO, ip.DATA_VALIDADE,\n"
           "       ip.ID_DESTINO_ABATE, ip.ID_ORDEM_VENDA, pr.FORMA_MOVIMENTACAO, "
           "pr.FORMA_RECEBIMENTO,\n"
           "       pr.REGRA_SAIDA, pr.IMPRIMIR_ETIQUETA_PRODUTO, pr.PALETIZACAO_OBRIGATORIA,\n"
           "       pr.UTILIZA_ATUALIZACAO_ETQ_RECP,\n"
           "       DECODE(pr.REGRA_SAIDA, 'EL', 0, 'EP', 1, 'E2', 2, 'CB', 3, 'MA', 4, 'CI', 5, -1)"
           " IMAGEINDEX,\n"
           "       DECODE(ean.PADRAO, '8', 'GTIN-8', '12', 'GTIN-12', '13', 'GTIN-13', '14', "
           "'GTIN-14',"
           " 'Uso Interno') DESCRICAO_PADRAO,\n"
           "       pr.PERMITE_PESO_PADRAO, pr.PESO_LIQUIDO PRODUTO_PESO, p.SEQUENCIAL_ROMANEIO,"
           " ean.PADRAO,\n"
           "       pr.MOVIMENTACAO_PRODUCAO, pr.SEQUENCIAL_LINHA, lp.ID_ENDERECO_ALMOXARIFADO,\n"
           "       ea.CODIGO_ALMOXARIFADO, pr.SUGESTAO_REGRA_SAIDA_MANUAL\n"
           "  FROM zenda_ven.item_pedido ip\n"
           "  JOIN zenda_ven.pedido p ON p.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
           "  JOIN zenda_ven.produto pr ON pr.SEQUENCIAL_PRODUTO = ip.SEQUENCIAL_PRODUTO\n"
           "  LEFT JOIN zenda_pcp.linha_producao lp ON lp.id_linha_producao = pr.sequencial_linha\n"
           "  LEFT JOIN zenda_mat.endereco_almoxarifado ea\n"
           "         ON ea.ID_ENDERECO_ALMOXARIFADO = lp.ID_ENDERECO_ALMOXARIFADO\n"
           "  LEFT JOIN zenda_ven.produto_ean ean ON ean.id_produto_ean = pr.id_produto_ean\n"
           " WHERE p.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
           "   AND ip.MODO_EMBARQUE = 'L'",
    .fields =
        {
            campo_chave("SEQUENCIAL_ITEM_PEDIDO", DataType::Integer),
            campo_gravado("SEQUENCIAL_PEDIDO", DataType::Integer),
            campo_gravado("SEQUENCIAL_PRODUTO", DataType::Integer),
            campo_gravado("QUANTIDADE", DataType::Decimal),
            campo_exibido("QUANTIDADE_PEDIDO_TELA", DataType::Decimal),
            campo_gravado("TIPO_UNIDADE_MEDIDA", DataType::Text),
            campo_gravado("PESO_MEDIO_ESTOQUE", DataType::Decimal),
            campo_exibido("CODIGO_PRODUTO", DataType::Text),
            campo_exibido("DESCRICAO", DataType::Text),
            campo_exibido("PESO_LIQUIDO", DataType::Decimal),
            campo_gravado("EXPEDIDO", DataType::Integer),
            campo_exibido("EMITIR_ETIQUETA", DataType::Integer),
            campo_gravado("PERMITE_CARREGAR_PRODUCAO_DIA", DataType::Integer),
            campo_gravado("DESATIVAR_CONTRATO", DataType::Integer),
            campo_gravado("ID_CONTRATO", DataType::Integer),
            campo_gravado("ID_TABELA_PCP", DataType::Integer),
            campo_gravado("PESO_MINIMO_EXPEDICAO", DataType::Decimal),
            campo_gravado("DATA_VALIDADE", DataType::DateTime),
            campo_gravado("ID_DESTINO_ABATE", DataType::Integer),
            campo_gravado("ID_ORDEM_VENDA", DataType::Integer),
            campo_exibido("FORMA_MOVIMENTACAO", DataType::Text),
            campo_exibido("FORMA_RECEBIMENTO", DataType::Text),
            campo_exibido("REGRA_SAIDA", DataType::Text),
            campo_exibido("IMPRIMIR_ETIQUETA_PRODUTO", DataType::Integer),
            campo_exibido("PALETIZACAO_OBRIGATORIA", DataType::Integer),
            campo_exibido("UTILIZA_ATUALIZACAO_ETQ_RECP", DataType::Integer),
            campo_exibido("IMAGEINDEX", DataType::Integer),
            campo_exibido("DESCRICAO_PADRAO", DataType::Text),
            campo_exibido("PERMITE_PESO_PADRAO", DataType::Integer),
            campo_exibido("PRODUTO_PESO", DataType::Decimal),
            campo_exibido("SEQUENCIAL_ROMANEIO", DataType::Integer),
            campo_exibido("PADRAO", DataType::Text),
            campo_exibido("MOVIMENTACAO_PRODUCAO", DataType::Text),
            campo_exibido("SEQUENCIAL_LINHA", DataType::Integer),
            campo_exibido("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            campo_exibido("CODIGO_ALMOXARIFADO", DataType::Integer),
            campo_exibido("SUGESTAO_REGRA_SAIDA_MANUAL", DataType::Text),
        },
    .update_table = "zenda_ven.item_pedido",
});

// The operator's shipping permissions; the terminal offers or withholds its
// buttons by them.
const frame::QueryDef& tPermissoes = queries().add({
    .name = "tPermissoes",
    .sql = "SELECT f.PERMITE_ENCERRAR_ROMANEIO_EXP, f.ENCERRAR_ITEM_EXPEDICAO,\n"
           "       f.PERMITE_ESTORNO_EXPEDICAO, f.PERMITE_INF_QTDE_PALLET_ROMAN,\n"
           "       f.PERMITE_INF_QTDE_GANCHOS_ROMAN, f.PERMITE_IMPRESSAO_2_VIA,\n"
           "       NVL(f.CODBAR_MANUAL_DEV_FISICA, 0) CODBAR_MANUAL_DEV_FISICA\n"
           "  FROM zenda_rh.funcionario f\n"
           " WHERE UPPER(f.username) = UPPER(:username)",
});

// Every column of the production check rows for one box number. Unlike the other queries here it
// declares no field list, and it names its update table in upper case. GetConferenciaProducao
// binds the box number, and entrada_conferencia_producao hands change sets for it to the framework
// with no hooks.
const frame::QueryDef& tConferenciaProducao = queries().add({
    .name = "tConferenciaProducao",
    .sql = "select * from zenda_pcp.conferencia_producao l where l.NUMERO_CAIXA = :NUMERO_CAIXA",
    .update_table = "ZENDA_PCP.CONFERENCIA_PRODUCAO",
});

// The blank reason first; UNION sorts and removes repeats as the database does.
const frame::QueryDef& tMotivoEstorno = queries().add({
    .name = "tMotivoEstorno",
    .sql = "SELECT 0 ID_MOTIVO_ESTORNO_EXPEDICAO, '' DESCRICAO FROM DUAL\n"
           "UNION\n"
           "SELECT m.ID_MOTIVO_ESTORNO_EXPEDICAO, m.DESCRICAO\n"
           "  FROM ZENDA_VEN.MOTIVO_ESTORNO_EXPEDICAO m\n"
           " WHERE m.ATIVO = 1",
});

// A PL/SQL block with one bind. atualiza_item_pedido runs it for one order item at a time, so the
// package recomputes that item. Both the tMovimentoSaida after hook and the tItemPedido hook reach
// it through that function.
const char* const kAtualizaItemPedido =
    " BEGIN    zenda_ven.pkg_item_pedido_lote.atualiza_item_pedido(:sequencial_item_pedido);  "
    "END; ";
// Closes shipping for a whole load list through the package procedure, with the load list as its
// only bind. Only the tRomaneio hook runs it, and only after exige_permissao has passed.
const char* const kEncerrarRomaneio =
    " BEGIN    zenda_ven.pkg_romaneio.encerrar_expedicao_romaneio(:p_sequencial_romaneio);  "
    "END; ";
// The same package procedure with a second argument, the order, so it closes shipping for one
// order of the load list. The tPedidos hook runs it once per marked order and checks no permission
// first.
const char* const kEncerrarPedido =
    " BEGIN    zenda_ven.pkg_romaneio.encerrar_expedicao_romaneio(:p_sequencial_romaneio, "
    ":p_sequencial_pedido);  END; ";

// A number of a change-set row, bound as the number it is.
Value numero_linha(const frame::Table& t, const frame::Row& row, const char* field,
                   bool original = false) {
  // Reads the current value of the field, or the value before the change when original is true.
  // The after hook uses the original value to find the item a moved or removed box used to belong
  // to.
  const Value v = valor_linha(t, row, field, original);
  // Null and empty text both become a null Value, so a blank field binds as NULL and never reaches
  // number parsing. For example, "" gives Value() and not an error.
  if (v.is_null() || (v.is_text() && v.text().empty())) return Value();
  // Non-blank values go through number_of, which is given the field name, and then
  // identifier_value. A value sent as text, such as "801", therefore goes through the same
  // conversion as a numeric one before it is bound.
  return frame::identifier_value(number_of(v, field));
}

// The rows of a change set the terminal marked (flag = 1), in the order the
// changes were made; the others are dropped.
frame::Table marcadas(const frame::Table& t, const char* flag) {
  // The result keeps the name, source name and field list of the incoming change set but starts
  // with no rows. Only the marked rows are copied in below.
  frame::Table out;
  out.name = t.name;
  out.source_name = t.source_name;
  out.fields = t.fields;
  // Rows are visited in the change order the set records. When the set records none, they are
  // visited by row index. For example, changes {2, 0} visit row 2 and then row 0.
  std::vector<std::size_t> order = t.changes;
  if (order.empty())
    for (std::size_t i = 0; i < t.rows.size(); ++i) order.push_back(i);
  for (std::size_t i : order) {
    const frame::Row& row = t.rows.at(i);
    // Only inserted or modified rows can be kept. Deleted and unchanged rows are dropped, so
    // removing a row never triggers a close or a recompute.
    if (row.state != frame::RowState::Inserted && row.state != frame::RowState::Modified) continue;
    // marcado decides whether the flag counts as set. Rows without it reach neither the stored
    // procedures nor the applier, so their other edits are discarded.
    if (!marcado(valor_linha(t, row, flag))) continue;
    // Each kept row gets a fresh change index equal to its new position, so the applier sees the
    // rows in the kept order. For example, changes {3, 1} with both rows marked give rows [row 3,
    // row 1] and changes {0, 1}.
    out.rows.push_back(row);
    out.changes.push_back(out.rows.size() - 1);
  }
  return out;
}

// Stores a set of rows through the framework's ChangeApplier for the given query definition. An
// empty set returns at once and creates no applier.
void aplica(db::Connection& c, const frame::QueryDef& def, const frame::Table& rows) {
  if (rows.rows.empty()) return;
  frame::ChangeApplier applier(c, def);
  // Validation runs over the whole set before apply writes any row.
  applier.validate(rows);
  std::vector<std::string> lines;
  // apply reports per-row failures as a list instead of stopping at the first one. Each failure is
  // turned into its text line.
  for (const auto& failure : applier.apply(rows)) lines.push_back(failure.line());
  // Any failure becomes a single Conflict error listing every failed line, so the terminal sees
  // all rejected rows together.
  if (!lines.empty())
    throw frame::Error(frame::error_list_message(lines), frame::ErrorKind::Conflict);
}

}  // namespace

// Stored as sent, then every order item a stored, changed or removed box
// belongs to (before and after the change) is recomputed.
const frame::QueryDef& tMovimentoSaida = queries().add({
    .name = "tMovimentoSaida",
    .sql =
        "SELECT ipl.ID_ITEM_PEDIDO_LOTE, ipl.SEQUENCIAL_ITEM_PEDIDO, ip.SEQUENCIAL_PEDIDO,\n"
        "       p.SEQUENCIAL_ROMANEIO, pr.codigo_Produto||'-'||pr.descricao PRODUTO, ipl.ID_LOTE,\n"
        "       ipl.NUMERO_CAIXA, ipl.PESO, ipl.DATA_PRODUCAO, ipl.SEQUENCIAL_PRODUTO,"
        " ipl.QUANTIDADE,\n"
        "       ipl.DATA_MOVIMENTACAO, ipl.PESO_EMBALAGEM, ipl.USUARIO_CRIACAO,"
        " ipl.CODIGO_ALMOXARIFADO,\n"
        "       ipl.NOME_TERMINAL, ipl.REGRA_SAIDA, '  ' FORMA_EXPEDICAO, 0 PESO_LOTE,\n"
        "       '                ' ETIQUETA_LOTE, 0 QTDE_TOTAL_LOTE, 0 SEQUENCIA_LOTE_INSERIDA,\n"
        "       0 PESO_EXPEDICAO\n"
        "  FROM zenda_ven.item_pedido_lote ipl, zenda_ven.item_pedido ip, zenda_ven.pedido p,\n"
        "       zenda_ven.produto pr\n"
        " WHERE ip.SEQUENCIAL_ITEM_PEDIDO = ipl.SEQUENCIAL_ITEM_PEDIDO\n"
        "   AND p.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
        "   AND pr.SEQUENCIAL_PRODUTO(+) = ipl.SEQUENCIAL_PRODUTO\n"
        "   AND p.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
        " ORDER BY ipl.ID_ITEM_PEDIDO_LOTE",
    .fields =
        {
            campo_chave("ID_ITEM_PEDIDO_LOTE", DataType::Integer),
            campo_gravado("SEQUENCIAL_ITEM_PEDIDO", DataType::Integer),
            campo_exibido("SEQUENCIAL_PEDIDO", DataType::Integer),
            campo_exibido("SEQUENCIAL_ROMANEIO", DataType::Integer),
            campo_exibido("PRODUTO", DataType::Text),
            campo_gravado("ID_LOTE", DataType::Integer),
            campo_gravado("NUMERO_CAIXA", DataType::Text),
            campo_gravado("PESO", DataType::Decimal),
            campo_gravado("DATA_PRODUCAO", DataType::DateTime),
            campo_gravado("SEQUENCIAL_PRODUTO", DataType::Integer),
            campo_gravado("QUANTIDADE", DataType::Decimal),
            campo_gravado("DATA_MOVIMENTACAO", DataType::DateTime),
            campo_gravado("PESO_EMBALAGEM", DataType::Decimal),
            campo_gravado("USUARIO_CRIACAO", DataType::Text),
            campo_gravado("CODIGO_ALMOXARIFADO", DataType::Integer),
            campo_gravado("NOME_TERMINAL", DataType::Text),
            campo_gravado("REGRA_SAIDA", DataType::Text),
            campo_exibido("FORMA_EXPEDICAO", DataType::Text),
            campo_exibido("PESO_LOTE", DataType::Decimal),
            campo_exibido("ETIQUETA_LOTE", DataType::Text),
            campo_exibido("QTDE_TOTAL_LOTE", DataType::Decimal),
            campo_exibido("SEQUENCIA_LOTE_INSERIDA", DataType::Integer),
            campo_exibido("PESO_EXPEDICAO", DataType::Decimal),
        },
    .update_table = "zenda_ven.item_pedido_lote",
});

// Runs the item recompute block for one order item. The value is bound exactly as the caller
// passes it.
void atualiza_item_pedido(db::Connection& connection, const Value& sequencial_item_pedido) {
  connection.execute(kAtualizaItemPedido, {{"sequencial_item_pedido", sequencial_item_pedido}});
}

// Reads the named permission column for the connection's own user and throws a Conflict unless it
// equals 1. The user name comes from the connection, not from the request.
void exige_permissao(db::Connection& connection, const char* permissao) {
  // The column is one of the code's own names, never a terminal's text.
  const db::ResultSet rs = connection.query(std::string("SELECT NVL(MAX(f.") + permissao +
                                                "), 0) FROM zenda_rh.funcionario f\n"
                                                " WHERE UPPER(f.username) = UPPER(:username)",
                                            {{"username", Value(connection.user_name())}});
  // MAX always yields one row, and NVL turns a missing user or a null column into 0, so only a
  // stored value of exactly 1 passes. A value of 0 or 2 is refused. If several users match
  // case-insensitively, the largest value decides.
  if (rs.rows.empty() || rs.rows[0][0].is_null() || rs.rows[0][0].as_double() != 1.0)
    throw frame::Error("Usuário sem permissão para esta operação!", frame::ErrorKind::Conflict);
}

// Builds the change-set entries for this file's tables, in this order: tMovimentoSaida with an
// after hook, then tItemPedido, tRomaneio and tPedidos, each with an instead hook that replaces
// the framework's own storing.
std::vector<frame::DeltaEntry> entradas_expedicao() {
  std::vector<frame::DeltaEntry> out;
  out.push_back({
      .name = "tMovimentoSaida",
      .query = &tMovimentoSaida,
      .after =
          [](db::Connection& c, const frame::Table& t, frame::CallContext&) {
            // Collects the distinct, non-null order items touched by the change set, in first-seen
            // order, so each item is recomputed once. For example, a box moved from item 5 to item
            // 7, followed by a new box on item 7, gives [7, 5].
            std::vector<Value> itens;
            auto add = [&](const Value& v) {
              // Duplicates are detected with Value equality through std::find. Null items are
              // skipped because they name no order item to recompute.
              if (!v.is_null() && std::find(itens.begin(), itens.end(), v) == itens.end())
                itens.push_back(v);
            };
            // The same ordering rule as marcadas: recorded change order first, otherwise row index
            // order.
            std::vector<std::size_t> order = t.changes;
            if (order.empty())
              for (std::size_t i = 0; i < t.rows.size(); ++i) order.push_back(i);
            for (std::size_t i : order) {
              const frame::Row& row = t.rows.at(i);
              if (row.state == frame::RowState::Unchanged) continue;
              // A deleted row has no current item, so only its original item is taken. That item
              // still needs recomputing because it has lost a box.
              if (row.state != frame::RowState::Deleted)
                add(numero_linha(t, row, "SEQUENCIAL_ITEM_PEDIDO"));
              // An inserted row has no earlier item. Rows that carry no original values are
              // skipped here as well.
              if (row.state != frame::RowState::Inserted && !row.original.empty())
                add(numero_linha(t, row, "SEQUENCIAL_ITEM_PEDIDO", true));
            }
            // The procedure calls run only after every row has been scanned, once per collected
            // item, in the order collected.
            for (const Value& item : itens) atualiza_item_pedido(c, item);
          },
  });
  // An item marked shipped is recomputed before its row is stored.
  out.push_back({
      .name = "tItemPedido",
      .instead =
          [](db::Connection& c, const frame::Table& t, frame::CallContext&) {
            // Only inserted or modified items with EXPEDIDO set are handled. Unmarked item rows
            // are neither recomputed nor stored.
            const frame::Table rows = marcadas(t, "EXPEDIDO");
            for (const frame::Row& row : rows.rows)
              atualiza_item_pedido(c, numero_linha(rows, row, "SEQUENCIAL_ITEM_PEDIDO"));
            // The marked rows are then written through tItemPedido's writable fields. An empty
            // marked set writes nothing.
            aplica(c, tItemPedido, rows);
          },
  });
  out.push_back({
      .name = "tRomaneio",
      .instead =
          [](db::Connection& c, const frame::Table& t, frame::CallContext&) {
            // Only load lists with EXPEDICAO_ENCERRADA set are kept. Edits to unmarked load lists,
            // such as observations or pallet counts, are discarded.
            const frame::Table rows = marcadas(t, "EXPEDICAO_ENCERRADA");
            // Returning here, before the permission check, means a change set that closes nothing
            // needs no permission.
            if (rows.rows.empty()) return;
            // The permission is checked once for the whole set and before any load list is closed,
            // so a refusal leaves every load list untouched.
            exige_permissao(c, "PERMITE_ENCERRAR_ROMANEIO_EXP");
            // Each marked load list is closed by the procedure before aplica stores the rows
            // themselves.
            for (const frame::Row& row : rows.rows)
              c.execute(kEncerrarRomaneio, {{"p_sequencial_romaneio",
                                             numero_linha(rows, row, "SEQUENCIAL_ROMANEIO")}});
            aplica(c, tRomaneio, rows);
          },
  });
  out.push_back({
      .name = "tPedidos",
      .instead =
          [](db::Connection& c, const frame::Table& t, frame::CallContext&) {
            // Orders with EXPEDIDO set are kept. Unlike the load-list hook there is no early
            // return and no permission check, because aplica already does nothing when the set is
            // empty.
            const frame::Table rows = marcadas(t, "EXPEDIDO");
            // Each marked order is closed with both its load list and its own number bound, and
            // only then are the rows stored.
            for (const frame::Row& row : rows.rows)
              c.execute(kEncerrarPedido,
                        {{"p_sequencial_romaneio", numero_linha(rows, row, "SEQUENCIAL_ROMANEIO")},
                         {"p_sequencial_pedido", numero_linha(rows, row, "SEQUENCIAL_PEDIDO")}});
            aplica(c, tPedidos, rows);
          },
  });
  return out;
}

// An entry that names only the query. With no after or instead hook, production check changes get
// the framework's default handling.
frame::DeltaEntry entrada_conferencia_producao() {
  return {.name = "tConferenciaProducao", .query = &tConferenciaProducao};
}

}  // namespace expedicao

// The company code from the request is converted by inteiro_estrito and bound as a number. opened
// runs the load-list query and returns its rows.
frame::ResultList TExpedicao::getRomaneio(const std::string& codigo_empresa) {
  frame::Query& q = query(expedicao::tRomaneio);
  q.set_param("CODIGO_EMPRESA", db::Value(expedicao::inteiro_estrito(codigo_empresa)));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getPedidos(const std::string& sequencial_romaneio) {
  frame::Query& q = query(expedicao::tPedidos);
  // The load list number is converted the same strict way before binding. Orders of cancelled,
  // re-delivery or truck-less load lists are filtered out by the query itself.
  q.set_param("sequencial_romaneio", db::Value(expedicao::inteiro_estrito(sequencial_romaneio)));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getItensPedido(const std::string& sequencial_romaneio) {
  frame::Query& q = query(expedicao::tItemPedido);
  // Lists the truck-loaded items of every order on the load list, bound by the same strict
  // conversion.
  q.set_param("sequencial_romaneio", db::Value(expedicao::inteiro_estrito(sequencial_romaneio)));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getMovimentoSaida(const std::string& sequencial_romaneio) {
  frame::Query& q = query(expedicao::tMovimentoSaida);
  // Returns the boxes already loaded on the load list, ordered by their id, so the terminal can
  // compare them with the order items.
  q.set_param("sequencial_romaneio", db::Value(expedicao::inteiro_estrito(sequencial_romaneio)));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getPermissoes(const std::string& username) {
  frame::Query& q = query(expedicao::tPermissoes);
  // The user name is bound as given. The query compares it in upper case, so "tarvos" and "TARVOS"
  // find the same employee.
  q.set_param("username", db::Value(username));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::GetConferenciaProducao(const std::string& numero_caixa) {
  frame::Query& q = query(expedicao::tConferenciaProducao);
  // An empty box number binds NULL. Because "= NULL" matches no row in SQL, an empty number
  // returns an empty list instead of every row.
  q.set_param("NUMERO_CAIXA", numero_caixa.empty() ? db::Value() : db::Value(numero_caixa));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::GetMotivoEstorno() {
  // Takes no parameters and returns the active reasons together with the blank entry of id 0.
  return expedicao::opened(query(expedicao::tMotivoEstorno));
}

}  // namespace services
