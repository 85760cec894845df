// The statements of the inventory counts (estoque_inventario.h): the
// inventory context, the list terminals edit, the shape of a count read, the
// count rows and pallet counts written, and the checks of a counted box.
#include "services/stock/estoque_inventario.h"
#include "services/stock/t_estoque.h"

namespace services::estoque {

namespace {

using db::DataType;

// Builds a column that the inventory statements write back. Beyond name, type and size it sets
// only in_update, so the column goes into the update but not into the key or the WHERE clause.
// Callers pass a size only for Text columns; numbers and dates keep size 0.
frame::FieldDef inv_written(const char* name, DataType type, int size = 0) {
  return {.name = name, .type = type, .size = size, .in_update = true};
}
// Builds a column that is sent to the terminal but marked base = false. The statements' comments
// call these "shown only": computed descriptions such as SITUACAO_DESCRICAO, joined columns such
// as ENDERECO and NUMERO_CAIXA, and the NULL or SYSDATE placeholders of tInventarioCodBar. Unlike
// inv_written, it sets no update flag.
frame::FieldDef inv_shown(const char* name, DataType type, int size = 0) {
  return {.name = name, .type = type, .size = size, .base = false};
}
// Builds the integer key column of an updatable statement. Of the three helpers, only this one
// sets in_key and in_where, so the key is the sole column that places a row when changes are
// applied. in_update keeps it among the written columns. It is the first field of tInventario,
// tInventarioCodBar, tInventarioContagem and tInventarioContagemPallet.
frame::FieldDef inv_key(const char* name) {
  return {
      .name = name, .type = DataType::Integer, .in_key = true, .in_where = true, .in_update = true};
}

}  // namespace

// The inventory with its warehouse, operation, the operation's address and
// chamber, and the count released last (1 before any release).
const frame::QueryDef& tBuscaInventario = queries().add({
    .name = "tBuscaInventario",
    .sql = "SELECT i.ID_INVENTARIO, i.DATA, i.CODIGO_ALMOXARIFADO, i.SITUACAO,\n"
           "       i.DATA_INICIO_CONTAGEM, i.DATA_FIM_CONTAGEM,\n"
           "       NVL(I.DATA_BASE_ESTOQUE,SYSDATE) DATA_BASE_ESTOQUE, i.CUSTO_MEDIO,\n"
           "       a.CODIGO_EMPRESA, (a.codigo_almoxarifado ||' - '||a.nome) ALMOXARIFADO,\n"
           "       DECODE(i.SITUACAO, 0, 'Pendente', 1, 'Iniciado', 2, 'Finalizado')\n"
           "         DESCRICAO_SITUACAO,\n"
           "       i.TIPO_OPERACAO, i.CODIGO_OPERACAO, o.NUMERO_CONTAGEM,\n"
           "       o.DESCRICAO DESCRICAO_OPERACAO, o.REALIZAR_CONTAGEM_PALLET,\n"
           "       o.REALIZAR_CONTAGEM_ENDERECO, o.ID_ENDERECO_ALMOXARIFADO,\n"
           "       e.BUSCA CODIGO_ENDERECO, e.DESCRICAO DESCRICAO_ENDERECO, c.CODIGO_CAMARA,\n"
           "       c.ID_CAMARA, c.DESCRICAO DESCRICAO_CAMARA,\n"
           "       NVL((SELECT MAX(cc.NUMERO_CONTAGEM_LIBERADA)\n"
           "              FROM zenda_pcp.controle_contagem_inventario cc\n"
           "             WHERE cc.id_inventario = i.id_inventario), 1) NUMERO_CONTAGEM_LIBERADA\n"
           "  FROM zenda_pcp.inventario i, zenda_mat.almoxarifado a,\n"
           "       zenda_pcp.operacao_inventario o, zenda_mat.endereco_almoxarifado e,\n"
           "       zenda_mat.camara c\n"
           " WHERE i.id_inventario = :ID_INVENTARIO\n"
           "   AND a.codigo_almoxarifado = i.codigo_almoxarifado\n"
           "   AND o.codigo_operacao(+) = i.codigo_operacao\n"
           "   AND e.id_endereco_almoxarifado(+) = o.id_endereco_almoxarifado\n"
           "   AND c.id_camara(+) = e.id_camara",
});

// Reads the company's inventory switches: pallet use, whether pallet labels may be read, expired
// products, the days before expiry, and whether the stock base date applies. It is bound by
// CODIGO_EMPRESA, which tBuscaInventario takes from the inventory's warehouse. It declares no
// fields or update table, so nothing is written through it. A company without a parameters row
// gives an empty result.
const frame::QueryDef& tParamInventario = queries().add({
    .name = "tParamInventario",
    .sql = "SELECT p.UTILIZA_PALLET_INVENTARIO, p.PERMITE_LEITURA_PALLET_INVENT,\n"
           "       p.PRODUTO_VENCIDO_INVENTARIO, p.DIAS_AVENCER_INVENTARIO,\n"
           "       p.UTILIZA_DATA_BASE_INVENTARIO\n"
           "  FROM zenda_pcp.parametros p\n"
           " WHERE p.codigo_empresa = :CODIGO_EMPRESA",
});

// Open inventories (pending or started). Only the inventory's own dates and
// situation go back to the table; the rest is computed for the terminal.
const frame::QueryDef& tInventario = queries().add({
    .name = "tInventario",
    .sql = "SELECT t.ID_INVENTARIO, t.DATA, t.DATA_INICIO_CONTAGEM, t.DATA_FIM_CONTAGEM,\n"
           "       t.SITUACAO, t.SITUACAO_DESCRICAO, t.ALMOXARIFADO_DESCRICAO, t.CODIGO_EMPRESA,\n"
           "       t.NUMERO_CONTAGEM_LIBERADA, t.NUMERO_CONTAGEM, t.TIPO_OPERACAO,\n"
           "       t.REALIZAR_CONTAGEM_PALLET, t.REALIZAR_CONTAGEM_ENDERECO,\n"
           "       t.NUMERO_CONTAGEM_LIBERADA || '/' || t.NUMERO_CONTAGEM DESC_NUMERO_CONTAGEM,\n"
           "       'Inventário ' || t.ID_INVENTARIO || ' - Contagem - ' ||\n"
           "         t.NUMERO_CONTAGEM_LIBERADA DESC_TITULO_INVENTARIO,\n"
           "       'Resumo Inventário ' || t.ID_INVENTARIO || ' - Contagem - ' ||\n"
           "         t.NUMERO_CONTAGEM_LIBERADA DESC_TITULO_RESUMO_INVENTARIO\n"
           "  FROM (SELECT i.ID_INVENTARIO, i.DATA, i.DATA_INICIO_CONTAGEM,\n"
           "               i.DATA_FIM_CONTAGEM, i.SITUACAO,\n"
           "               DECODE(i.SITUACAO, 0, 'Pendente', 1, 'Iniciado', 2, 'Finalizado')\n"
           "                 SITUACAO_DESCRICAO,\n"
           "               a.NOME ALMOXARIFADO_DESCRICAO, a.CODIGO_EMPRESA,\n"
           "               NVL((SELECT MAX(cc.NUMERO_CONTAGEM_LIBERADA)\n"
           "                      FROM zenda_pcp.controle_contagem_inventario cc\n"
           "                     WHERE cc.id_inventario = i.id_inventario), 1)\n"
           "                 NUMERO_CONTAGEM_LIBERADA,\n"
           "               o.NUMERO_CONTAGEM, o.TIPO_OPERACAO, o.REALIZAR_CONTAGEM_PALLET,\n"
           "               o.REALIZAR_CONTAGEM_ENDERECO\n"
           "          FROM zenda_pcp.inventario i, zenda_mat.almoxarifado a,\n"
           "               zenda_pcp.operacao_inventario o\n"
           "         WHERE a.codigo_almoxarifado(+) = i.codigo_almoxarifado\n"
           "           AND o.codigo_operacao(+) = i.codigo_operacao\n"
           "           AND i.SITUACAO IN (0, 1)) t\n"
           " WHERE 1 = 1",
    .fields =
        {
            inv_key("ID_INVENTARIO"),
            inv_written("DATA", DataType::DateTime),
            inv_written("DATA_INICIO_CONTAGEM", DataType::DateTime),
            inv_written("DATA_FIM_CONTAGEM", DataType::DateTime),
            inv_written("SITUACAO", DataType::Integer),
            inv_shown("SITUACAO_DESCRICAO", DataType::Text, 10),
            inv_shown("ALMOXARIFADO_DESCRICAO", DataType::Text, 60),
            inv_shown("CODIGO_EMPRESA", DataType::Integer),
            inv_shown("NUMERO_CONTAGEM_LIBERADA", DataType::Integer),
            inv_shown("NUMERO_CONTAGEM", DataType::Integer),
            inv_shown("TIPO_OPERACAO", DataType::Text, 1),
            inv_shown("REALIZAR_CONTAGEM_PALLET", DataType::Integer),
            inv_shown("REALIZAR_CONTAGEM_ENDERECO", DataType::Integer),
            inv_shown("DESC_NUMERO_CONTAGEM", DataType::Text, 30),
            inv_shown("DESC_TITULO_INVENTARIO", DataType::Text, 80),
            inv_shown("DESC_TITULO_RESUMO_INVENTARIO", DataType::Text, 80),
        },
    .update_table = "zenda_pcp.inventario",
});

// The shape of a count read: terminals fill one row per scan and post it
// back; it is never stored in the table of raw reads.
const frame::QueryDef& tInventarioCodBar = queries().add({
    .name = "tInventarioCodBar",
    .sql = "SELECT c.ID_INVENTARIO_CODBAR, c.ID_INVENTARIO, c.CODBAR, c.QUANTIDADE, c.PESO,\n"
           "       c.MAQUINA_LEITURA, c.MODO_LEITURA, c.SEQUENCIAL_PRODUTO,\n"
           "       CAST(NULL AS VARCHAR2(30)) NOME_TERMINAL, CAST(NULL AS VARCHAR2(30)) PROCESSO,\n"
           "       0 ID_PALLET, SYSDATE DATA_PRODUCAO, SYSDATE DATA_VALIDADE\n"
           "  FROM zenda_pcp.inventario_codbar c\n"
           " WHERE ID_INVENTARIO IS NULL",
    .fields =
        {
            inv_key("ID_INVENTARIO_CODBAR"),
            inv_shown("ID_INVENTARIO", DataType::Integer),
            inv_shown("CODBAR", DataType::Text, 100),
            inv_shown("QUANTIDADE", DataType::Decimal),
            inv_shown("PESO", DataType::Decimal),
            inv_shown("MAQUINA_LEITURA", DataType::Text, 60),
            inv_shown("MODO_LEITURA", DataType::Text, 1),
            inv_shown("SEQUENCIAL_PRODUTO", DataType::Integer),
            inv_shown("NOME_TERMINAL", DataType::Text, 30),
            inv_shown("PROCESSO", DataType::Text, 30),
            inv_shown("ID_PALLET", DataType::Integer),
            inv_shown("DATA_PRODUCAO", DataType::DateTime),
            inv_shown("DATA_VALIDADE", DataType::DateTime),
        },
    .update_table = "zenda_pcp.inventario_codbar",
});

// Count rows are inserted through this statement; the address, box number,
// weight and pallet size are shown only.
const frame::QueryDef& tInventarioContagem = queries().add({
    .name = "tInventarioContagem",
    .sql = "SELECT ic.ID_INVENTARIO_CONTAGEM, ic.ID_INVENTARIO_PRODUTO, ic.ID_LOTE_ENTRADA,\n"
           "       ic.DATA_CRIACAO, ic.USUARIO_CRIACAO, ic.MAQUINA_CRIACAO,\n"
           "       ic.ID_ENDERECO_ALMOXARIFADO, ic.ID_PALLET, ic.ID_INVENTARIO_CONTAGEM_PALLET,\n"
           "       ic.NUMERO_CONTAGEM, ic.LEITURA, ic.ID_LOTE_ENTRADA_RETORNO,\n"
           "       e.DESCRICAO ENDERECO, l.NUMERO_CAIXA, l.PESO,\n"
           "       (SELECT COUNT(*) FROM zenda_pcp.inventario_contagem x\n"
           "         WHERE x.id_pallet = ic.id_pallet) QTDE_CAIXAS_PALLET\n"
           "  FROM zenda_pcp.inventario_contagem ic, zenda_pcp.lote_entrada l,\n"
           "       zenda_mat.endereco_almoxarifado e\n"
           " WHERE ic.ID_INVENTARIO_CONTAGEM IS NULL\n"
           "   AND l.id_lote_entrada(+) = ic.id_lote_entrada\n"
           "   AND e.id_endereco_almoxarifado(+) = ic.id_endereco_almoxarifado",
    .fields =
        {
            inv_key("ID_INVENTARIO_CONTAGEM"),
            inv_written("ID_INVENTARIO_PRODUTO", DataType::Integer),
            inv_written("ID_LOTE_ENTRADA", DataType::Integer),
            inv_written("DATA_CRIACAO", DataType::DateTime),
            inv_written("USUARIO_CRIACAO", DataType::Text, 30),
            inv_written("MAQUINA_CRIACAO", DataType::Text, 60),
            inv_written("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            inv_written("ID_PALLET", DataType::Integer),
            inv_written("ID_INVENTARIO_CONTAGEM_PALLET", DataType::Integer),
            inv_written("NUMERO_CONTAGEM", DataType::Integer),
            inv_written("LEITURA", DataType::Text, 100),
            inv_written("ID_LOTE_ENTRADA_RETORNO", DataType::Integer),
            inv_shown("ENDERECO", DataType::Text, 60),
            inv_shown("NUMERO_CAIXA", DataType::Text, 30),
            inv_shown("PESO", DataType::Decimal),
            inv_shown("QTDE_CAIXAS_PALLET", DataType::Integer),
        },
    .update_table = "zenda_pcp.inventario_contagem",
});

// One pallet counted at one inventory address in one count.
const frame::QueryDef& tInventarioContagemPallet = queries().add({
    .name = "tInventarioContagemPallet",
    .sql = "SELECT cp.ID_INVENTARIO_CONTAGEM_PALLET, cp.ID_INVENTARIO_ENDERECO,\n"
           "       cp.NUMERO_CONTAGEM, cp.ID_PALLET, cp.VOLUME, cp.PESO, cp.DATA_PRODUCAO,\n"
           "       cp.DATA_VALIDADE\n"
           "  FROM zenda_pcp.inventario_contagem_pallet cp\n"
           " WHERE cp.numero_contagem = :NUMERO_CONTAGEM\n"
           "   AND cp.id_pallet = :ID_PALLET\n"
           "   AND cp.id_inventario_endereco = :ID_INVENTARIO_ENDERECO",
    .fields =
        {
            inv_key("ID_INVENTARIO_CONTAGEM_PALLET"),
            inv_written("ID_INVENTARIO_ENDERECO", DataType::Integer),
            inv_written("NUMERO_CONTAGEM", DataType::Integer),
            inv_written("ID_PALLET", DataType::Integer),
            inv_written("VOLUME", DataType::Decimal),
            inv_written("PESO", DataType::Decimal),
            inv_written("DATA_PRODUCAO", DataType::DateTime),
            inv_written("DATA_VALIDADE", DataType::DateTime),
        },
    .update_table = "zenda_pcp.inventario_contagem_pallet",
});

const frame::QueryDef& tValidaProdutoInventario = queries().add({
    .name = "tValidaProdutoInventario",
    .sql = "SELECT ip.ID_INVENTARIO_PRODUTO\n"
           "  FROM zenda_pcp.inventario_produto ip\n"
           " WHERE ip.id_inventario = :ID_INVENTARIO\n"
           "   AND ip.sequencial_produto = :SEQUENCIAL_PRODUTO",
});

// Count rows of a box number in one count (any count for 0) of every
// inventory not finished; the first reading is named to the operator.
const frame::QueryDef& tVerificaCaixaLida = queries().add({
    .name = "tVerificaCaixaLida",
    .sql = "SELECT ip.ID_INVENTARIO, ic.DATA_CRIACAO, ic.USUARIO_CRIACAO, ic.MAQUINA_CRIACAO\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_pcp.inventario_contagem ic,\n"
           "       zenda_pcp.inventario_produto ip, zenda_pcp.inventario i\n"
           " WHERE l.numero_caixa = :NUMERO_CAIXA\n"
           "   AND ic.id_lote_entrada = l.id_lote_entrada\n"
           "   AND ic.numero_contagem = DECODE(:NUMERO_CONTAGEM, 0, ic.numero_contagem,\n"
           "                                   :NUMERO_CONTAGEM)\n"
           "   AND ip.id_inventario_produto = ic.id_inventario_produto\n"
           "   AND i.id_inventario = ip.id_inventario\n"
           "   AND NVL(i.situacao, 0) <> 2\n"
           " ORDER BY ic.DATA_CRIACAO, ic.ID_INVENTARIO_CONTAGEM",
});

// The documents of a lot not released to stock: its production order and
// the invoice of its receiving or of its return.
const frame::QueryDef& tVerificaLiberacao = queries().add({
    .name = "tVerificaLiberacao",
    .sql = "SELECT NVL(rp.NUMERO_NOTA_ENTRADA, ne.NOTA_ENTRADA) NOTA_ENTRADA, l.ID_TABELA_PCP,\n"
           "       l.ID_ITEM_TABELA_PCP\n"
           "  FROM ZENDA_PCP.LOTE_ENTRADA l, ZENDA_VEN.ITEM_RECEPCAO_PRODUTO ir,\n"
           "       ZENDA_VEN.RECEPCAO_PRODUTO rp, ZENDA_VEN.ITEM_LOTE_DEVOLUCAO ild,\n"
           "       ZENDA_VEN.LOTE_DEVOLUCAO ld, ZENDA_MAT.NOTA_ENTRADA ne\n"
           " WHERE l.id_lote_entrada = :ID_LOTE_ENTRADA\n"
           "   AND l.liberado = 0\n"
           "   AND ir.id_item_recepcao_produto(+) = l.id_item_recepcao_produto\n"
           "   AND rp.id_recepcao_produto(+) = ir.id_recepcao_produto\n"
           "   AND ild.id_item_lote_devolucao(+) = l.id_item_lote_devolucao\n"
           "   AND ld.id_lote_devolucao(+) = ild.id_lote_devolucao\n"
           "   AND ne.id_nota_entrada(+) = ld.id_nota_entrada",
});

// Whether the lot or the pallet lies at an inventory address of the
// inventory or at its operation's address.
const frame::QueryDef& tVerificaEnderecoInventario = queries().add({
    .name = "tVerificaEnderecoInventario",
    .sql = "SELECT COUNT(*) ENDERECOS\n"
           "  FROM (SELECT l.id_endereco_almoxarifado ID_ENDERECO\n"
           "          FROM zenda_pcp.lote_entrada l\n"
           "         WHERE l.id_lote_entrada = :ID_LOTE_ENTRADA\n"
           "        UNION ALL\n"
           "        SELECT p.id_endereco_almoxarifado FROM zenda_pcp.pallet p\n"
           "         WHERE p.id_pallet = :ID_PALLET) x\n"
           " WHERE x.ID_ENDERECO IN (SELECT ie.id_endereco_almoxarifado\n"
           "                           FROM zenda_pcp.inventario_endereco ie\n"
           "                          WHERE ie.id_inventario = :ID_INVENTARIO\n"
           "                         UNION ALL\n"
           "                         SELECT o.id_endereco_almoxarifado\n"
           "                           FROM zenda_pcp.inventario i,\n"
           "                                zenda_pcp.operacao_inventario o\n"
           "                          WHERE i.id_inventario = :ID_INVENTARIO\n"
           "                            AND o.codigo_operacao = i.codigo_operacao)",
});

// The inventory addresses where a live lot of the pallet lies, in the
// address's warehouse (one address when ID_ENDERECO_ALMOXARIFADO is not 0);
// the first is the counting address.
const frame::QueryDef& tInventarioEndereco = queries().add({
    .name = "tInventarioEndereco",
    .sql = "SELECT ie.ID_INVENTARIO_ENDERECO, ie.ID_ENDERECO_ALMOXARIFADO, ie.ID_INVENTARIO,\n"
           "       e.DESCRICAO, e.BUSCA CODIGO_ENDERECO\n"
           "  FROM zenda_pcp.inventario_endereco ie, zenda_mat.endereco_almoxarifado e,\n"
           "       zenda_pcp.inventario i, zenda_pcp.operacao_inventario o\n"
           " WHERE ie.id_inventario = :ID_INVENTARIO\n"
           "   AND i.id_inventario = ie.id_inventario\n"
           "   AND o.codigo_operacao = i.codigo_operacao\n"
           "   AND e.id_endereco_almoxarifado = ie.id_endereco_almoxarifado\n"
           "   AND ie.id_endereco_almoxarifado =\n"
           "       DECODE(NVL(:ID_ENDERECO_ALMOXARIFADO, 0), 0, ie.id_endereco_almoxarifado,\n"
           "              :ID_ENDERECO_ALMOXARIFADO)\n"
           "   AND EXISTS (SELECT 1 FROM zenda_pcp.lote_entrada l\n"
           "                WHERE l.id_pallet = :ID_PALLET\n"
           "                  AND l.id_endereco_almoxarifado = ie.id_endereco_almoxarifado\n"
           "                  AND l.codigo_almoxarifado = ie.codigo_almoxarifado\n"
           "                  AND NVL(l.cancelado, 0) = 0 AND NVL(l.expedido, 0) = 0\n"
           "                  AND l.id_item_pedido_lote IS NULL)\n"
           " ORDER BY ie.ID_INVENTARIO_ENDERECO",
});

// Where a live box of the pallet lies (box NUMERO_CAIXA only, when given).
const frame::QueryDef& tEnderecoCaixaPallet = queries().add({
    .name = "tEnderecoCaixaPallet",
    .sql = "SELECT e.DESCRICAO\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_mat.endereco_almoxarifado e\n"
           " WHERE l.id_pallet = :ID_PALLET\n"
           "   AND l.numero_caixa = NVL(:NUMERO_CAIXA, l.numero_caixa)\n"
           "   AND NVL(l.cancelado, 0) = 0 AND NVL(l.expedido, 0) = 0\n"
           "   AND l.id_item_pedido_lote IS NULL\n"
           "   AND e.id_endereco_almoxarifado = l.id_endereco_almoxarifado\n"
           "   AND e.codigo_almoxarifado = l.codigo_almoxarifado\n"
           " ORDER BY l.ID_LOTE_ENTRADA",
});

// Every lot of a pallet, whatever its state (box NUMERO_CAIXA only unless
// it is "0" or empty): live lots first, then the newest.
const frame::QueryDef& tLocalizaCaixaEnderecoPallet = queries().add({
    .name = "tLocalizaCaixaEnderecoPallet",
    .sql = "SELECT * FROM (\n"
           "  SELECT p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO, l.ID_LOTE_ENTRADA,\n"
           "         l.NUMERO_CAIXA, l.SEQUENCIAL_PRODUTO, l.QUANTIDADE, l.PESO,\n"
           "         l.DATA_VALIDADE, NVL(l.DATA_IMPRESSA, l.DATA_PRODUCAO) DATA_IMPRESSA,\n"
           "         l.DATA_PRODUCAO, NVL(l.CANCELADO, 0) CANCELADO,\n"
           "         CASE WHEN l.EXPEDIDO = 1 OR l.ID_ITEM_PEDIDO_LOTE IS NOT NULL THEN 1\n"
           "              ELSE 0 END EXPEDIDO,\n"
           "         l.ID_ITEM_PEDIDO_LOTE, l.CODIGO_ALMOXARIFADO, l.ID_ENDERECO_ALMOXARIFADO,\n"
           "         COUNT(*) OVER () QTD_ETIQUETAS,\n"
           "         SUM(CASE WHEN NVL(l.CANCELADO, 0) = 0 AND NVL(l.EXPEDIDO, 0) = 0\n"
           "                  THEN 1 ELSE 0 END) OVER () QTD_ETIQUETAS_DISPONIVEIS,\n"
           "         l.LIBERADO, l.LIBERADO_SAIDA\n"
           "    FROM ZENDA_PCP.LOTE_ENTRADA l, ZENDA_VEN.PRODUTO p\n"
           "   WHERE l.id_pallet = :ID_PALLET\n"
           "     AND p.sequencial_produto(+) = l.sequencial_produto\n"
           "     AND l.numero_caixa = DECODE(NVL(:NUMERO_CAIXA, '0'), '0', l.numero_caixa,\n"
           "                                 :NUMERO_CAIXA)) s\n"
           " ORDER BY s.EXPEDIDO, s.CANCELADO, s.ID_ITEM_PEDIDO_LOTE DESC NULLS FIRST,\n"
           "          s.ID_LOTE_ENTRADA DESC",
});

}  // namespace services::estoque
