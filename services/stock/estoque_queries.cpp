// The TEstoque statements several bodies share (t_estoque_queries.h).
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services::estoque {

namespace {

using db::DataType;

// A column written back when the terminal inserted or changed it.
frame::FieldDef written(const char* name, DataType type, int size = 0) {
  // in_update marks the column for the statements the change set produces against update_table.
  // With no key or where flag, it never identifies which row is written.
  return {.name = name, .type = type, .size = size, .in_update = true};
}
// A column shown to the terminal and never written back (joined, computed or
// a command flag), whatever the terminal does with it.
frame::FieldDef shown(const char* name, DataType type, int size = 0) {
  // base = false keeps the column out of the statements written back. This is why the chamber,
  // status and shipped flag of a box edit, or a pallet's description, keep their stored values.
  return {.name = name, .type = type, .size = size, .base = false};
}
// Integer key that both locates the row (in_key, in_where) and is written. An inserted row
// therefore carries its own id, such as 5000 for a box addressing.
frame::FieldDef key_field(const char* name) {
  return {
      .name = name, .type = DataType::Integer, .in_key = true, .in_where = true, .in_update = true};
}

// Live boxes: not shipped, not cancelled, not loaded on an order.
#define ESTOQUE_CAIXA_VIVA(l)                                         \
  "NVL(" l ".expedido, 0) = 0 AND NVL(" l ".cancelado, 0) = 0 AND " l \
  ".id_item_pedido_lote IS "                                          \
  "NULL"

}  // namespace

// The pallet number filter is a range so that one pallet is read through the
// key: 0 opens it to every pallet. A pallet without product, origin or
// warehouse is compared as 0 ("0"), so mixed pallets are listed too.
const frame::QueryDef& tPallet = queries().add({
    .name = "tPallet",
    .sql =
        "SELECT p.ID_PALLET, TRUNC(p.DATA_ABERTURA) DATA_ABERTURA, p.DATA_ENCERRAMENTO,\n"
        "       p.USUARIO_ABERTURA, p.USUARIO_ENCERRAMENTO, p.TIPO, p.ORIGEM, p.SITUACAO,\n"
        "       p.DESMONTAR_AUTOMATICO, p.SEQUENCIAL_PRODUTO, p.CODIGO_CLIENTE, p.ID_ORDEM_VENDA,\n"
        "       p.ID_DESTINO_ABATE, p.ID_CAMARA, p.ID_ENDERECO_ALMOXARIFADO, p.DATA_ALOCACAO,\n"
        "       p.USUARIO_ALOCACAO,\n"
        "       NVL(p.PESO, (SELECT SUM(l.peso) FROM zenda_pcp.lote_entrada l\n"
        "                     WHERE l.id_pallet = p.id_pallet AND " ESTOQUE_CAIXA_VIVA(
            "l") ")) PESO,\n"
                 "       p.TARA_PALLET, p.TARA_RACK, p.TARA_STRECH, p.TARA_CANTONEIRA, p.DESTINO,\n"
                 "       p.CODIGO_ALMOXARIFADO, pr.CODIGO_PRODUTO,\n"
                 "       NVL(pr.DESCRICAO, 'Misto') PRODUTO_DESCRICAO,\n"
                 "       c.RAZAO_SOCIAL CLIENTE_RAZAO_SOCIAL, ov.DESCRICAO ORDEM_VENDA_DESCRICAO,\n"
                 "       cm.DESCRICAO CAMARA_DESCRICAO, e.DESCRICAO ENDERECO_DESCRICAO,\n"
                 "       (SELECT NVL(SUM(DECODE(lp.forma_movimentacao, 'L', l.quantidade, 1)), 0)\n"
                 "          FROM zenda_pcp.lote_entrada l, zenda_ven.produto lp\n"
                 "         WHERE l.id_pallet = p.id_pallet AND " ESTOQUE_CAIXA_VIVA(
                     "l") "\n"
                          "           AND lp.sequencial_produto(+) = l.sequencial_produto) "
                          "QUANTIDADE_CAIXAS,\n"
                          "       NVL(p.QUANTIDADE_PADRAO, 0) QUANTIDADE_PADRAO, "
                          "p.QUANTIDADE_MINIMA,\n"
                          "       p.QUANTIDADE_MAXIMA,\n"
                          "       CASE WHEN UPPER(p.SITUACAO) = 'E' THEN 'Expedido/Finalizado'\n"
                          "            WHEN p.ID_ENDERECO_ALMOXARIFADO IS NULL THEN 'Não "
                          "Endereçado'\n"
                          "            WHEN NOT EXISTS (SELECT 1 FROM "
                          "zenda_ven.lote_separacao_leitura r\n"
                          "                              WHERE r.id_pallet = p.id_pallet) THEN 'Em "
                          "Estoque'\n"
                          "            ELSE 'Reservado' END SITUACAO_DESCRICAO,\n"
                          "       p.ID_LAYOUT_EXP_PALLET, p.ID_LAYOUT_EXP_CAIXA, 0 DESMONTAR, 0 "
                          "ENCERRAR_PALLET,\n"
                          "       NVL((SELECT MAX(ir.id_recepcao_produto) FROM "
                          "zenda_ven.item_recepcao_produto ir\n"
                          "             WHERE ir.id_pallet = p.id_pallet), 0) ID_RECEPCAO_PALLET,\n"
                          "       NVL((SELECT MAX(ir.id_recepcao_produto) FROM "
                          "zenda_ven.item_recepcao_produto ir\n"
                          "             WHERE ir.id_pallet = p.id_pallet), 0) "
                          "ID_RECEPCAO_PRODUTO,\n"
                          "       (SELECT MIN(l.data_validade) FROM zenda_pcp.lote_entrada l\n"
                          "         WHERE l.id_pallet = p.id_pallet) MENOR_DATA_VALIDADE,\n"
                          "       (SELECT MAX(l.data_validade) FROM zenda_pcp.lote_entrada l\n"
                          "         WHERE l.id_pallet = p.id_pallet) MAIOR_DATA_VALIDADE\n"
                          "  FROM zenda_pcp.pallet p, zenda_ven.produto pr, zenda_fin.cliente c,\n"
                          "       zenda_ven.ordem_venda ov, zenda_mat.camara cm, "
                          "zenda_mat.endereco_almoxarifado e\n"
                          " WHERE pr.sequencial_produto(+) = p.sequencial_produto\n"
                          "   AND c.codigo_cliente(+) = p.codigo_cliente\n"
                          "   AND ov.id_ordem_venda(+) = p.id_ordem_venda\n"
                          "   AND cm.id_camara(+) = p.id_camara\n"
                          "   AND e.id_endereco_almoxarifado(+) = p.id_endereco_almoxarifado\n"
                          "   AND p.situacao IN ('C', 'I')\n"
                          "   AND p.id_pallet BETWEEN DECODE(:ID_PALLET, 0, 0, :ID_PALLET)\n"
                          "                       AND DECODE(:ID_PALLET, 0, 999999999999999, "
                          ":ID_PALLET)\n"
                          "   AND NVL(p.sequencial_produto, 0) =\n"
                          "       DECODE(:SEQUENCIAL_PRODUTO, 0, NVL(p.sequencial_produto, 0), "
                          ":SEQUENCIAL_PRODUTO)\n"
                          "   AND NVL(p.origem, '0') = DECODE(:ORIGEM, '0', NVL(p.origem, '0'), "
                          ":ORIGEM)\n"
                          "   AND NVL(p.codigo_almoxarifado, 0) =\n"
                          "       DECODE(:CODIGO_ALMOXARIFADO, 0, NVL(p.codigo_almoxarifado, 0), "
                          ":CODIGO_ALMOXARIFADO)",
    .fields =
        {
            key_field("ID_PALLET"),
            written("DATA_ABERTURA", DataType::DateTime),
            written("DATA_ENCERRAMENTO", DataType::DateTime),
            written("USUARIO_ABERTURA", DataType::Text, 30),
            written("USUARIO_ENCERRAMENTO", DataType::Text, 30),
            written("TIPO", DataType::Text, 1),
            written("ORIGEM", DataType::Text, 1),
            written("SITUACAO", DataType::Text, 1),
            written("DESMONTAR_AUTOMATICO", DataType::Integer),
            written("SEQUENCIAL_PRODUTO", DataType::Integer),
            written("CODIGO_CLIENTE", DataType::Integer),
            written("ID_ORDEM_VENDA", DataType::Integer),
            written("ID_DESTINO_ABATE", DataType::Integer),
            written("ID_CAMARA", DataType::Integer),
            written("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            written("DATA_ALOCACAO", DataType::DateTime),
            written("USUARIO_ALOCACAO", DataType::Text, 30),
            written("PESO", DataType::Decimal),
            written("TARA_PALLET", DataType::Decimal),
            written("TARA_RACK", DataType::Decimal),
            written("TARA_STRECH", DataType::Decimal),
            written("TARA_CANTONEIRA", DataType::Decimal),
            written("DESTINO", DataType::Text, 3),
            written("CODIGO_ALMOXARIFADO", DataType::Integer),
            shown("CODIGO_PRODUTO", DataType::Text, 10),
            shown("PRODUTO_DESCRICAO", DataType::Text, 100),
            shown("CLIENTE_RAZAO_SOCIAL", DataType::Text, 100),
            shown("ORDEM_VENDA_DESCRICAO", DataType::Text, 100),
            shown("CAMARA_DESCRICAO", DataType::Text, 60),
            shown("ENDERECO_DESCRICAO", DataType::Text, 100),
            shown("QUANTIDADE_CAIXAS", DataType::Decimal),
            written("QUANTIDADE_PADRAO", DataType::Integer),
            written("QUANTIDADE_MINIMA", DataType::Integer),
            written("QUANTIDADE_MAXIMA", DataType::Integer),
            shown("SITUACAO_DESCRICAO", DataType::Text, 30),
            written("ID_LAYOUT_EXP_PALLET", DataType::Integer),
            written("ID_LAYOUT_EXP_CAIXA", DataType::Integer),
            shown("DESMONTAR", DataType::Integer),
            shown("ENCERRAR_PALLET", DataType::Integer),
            shown("ID_RECEPCAO_PALLET", DataType::Integer),
            shown("ID_RECEPCAO_PRODUTO", DataType::Integer),
            shown("MENOR_DATA_VALIDADE", DataType::DateTime),
            shown("MAIOR_DATA_VALIDADE", DataType::DateTime),
        },
    .update_table = "ZENDA_PCP.PALLET",
});

// Candidate pallets for a product: open, not yet stored and with room left.
const frame::QueryDef& tPalletProduto = queries().add({
    .name = "tPalletProduto",
    .sql = "SELECT tmp2.* FROM (\n"
           "  SELECT tmp.*,\n"
           "         CASE WHEN (tmp.quantidade_padrao - tmp.quantidade_caixas) < 0 THEN 0\n"
           "              ELSE tmp.quantidade_padrao - tmp.quantidade_caixas END RESTANTE\n"
           "    FROM (" +
           tPallet.sql +
           ") tmp\n"
           "   WHERE tmp.id_endereco_almoxarifado IS NULL) tmp2\n"
           " WHERE tmp2.restante > 0\n"
           " ORDER BY tmp2.id_pallet DESC,\n"
           "          CASE WHEN tmp2.id_pallet = (SELECT MAX(ir.id_pallet)\n"
           "                                        FROM zenda_ven.item_recepcao_produto ir\n"
           "                                       WHERE ir.id_recepcao_produto = "
           ":ID_RECEPCAO_PRODUTO)\n"
           "               THEN 0 ELSE 1 END,\n"
           "          tmp2.situacao",
});

// STATUS is the box number's latest event (ties: the larger lot); an event
// without a date counts as the oldest. Only Bloqueada and Estornada are read
// for a blocked lot.
const frame::QueryDef& tEtiquetaProduto = queries().add({
    .name = "tEtiquetaProduto",
    .sql =
        "SELECT l.ID_LOTE_ENTRADA, l.NUMERO_CAIXA, l.ID_TABELA_PCP,\n"
        "       NVL(l.DATA_IMPRESSA, NVL(l.DATA_ETIQUETA, l.DATA_PRODUCAO)) DATA_PRODUCAO,\n"
        "       l.USUARIO_CRIACAO, l.DATA_ETIQUETA, l.SEQUENCIAL_PRODUTO, l.QUANTIDADE,\n"
        "       l.TARA_TOTAL, l.PESO, l.DATA_VALIDADE, l.ID_PALLET,\n"
        "       DECODE(pl.ID_PALLET, NULL, l.ID_CAMARA, pl.ID_CAMARA) ID_CAMARA,\n"
        "       DECODE(pl.ID_PALLET, NULL, l.ID_ENDERECO_ALMOXARIFADO, "
        "pl.ID_ENDERECO_ALMOXARIFADO)\n"
        "         ID_ENDERECO_ALMOXARIFADO,\n"
        "       l.CODIGO_SIF, pr.CODIGO_PRODUTO, pr.DESCRICAO PRODUTO_DESCRICAO,\n"
        "       pr.CODIGO_UNIDADE_MEDIDA, si.ID_SEPARACAO, l.EXPEDIDO, l.CANCELADO,\n"
        "       l.ID_ITEM_PEDIDO_LOTE, l.CODIGO_ALMOXARIFADO, a.NOME ALMOXARIFADO_NOME,\n"
        "       e.DESCRICAO ENDERECO_DESCRICAO, c.DESCRICAO CAMARA_DESCRICAO,\n"
        "       NVL(d.SIGLA,\n"
        "           (SELECT dq.sigla FROM zenda_pec.destino_abate dq\n"
        "             WHERE dq.id_destino_abate =\n"
        "                   (SELECT MAX(NVL(DECODE(q.banda, 1, r.procedencia_final,\n"
        "                                          NVL(r.procedencia_final_b, "
        "r.procedencia_final)),\n"
        "                                   la.id_destino_abate))\n"
        "                      FROM zenda_pcp.quarteio q, zenda_pec.registro_abate r,\n"
        "                           zenda_pec.lote_abate la\n"
        "                     WHERE q.id_lote_entrada = l.id_lote_entrada\n"
        "                       AND q.data_estorno IS NULL\n"
        "                       AND r.id_registro_abate = q.id_registro_abate\n"
        "                       AND la.id_lote_abate(+) = r.id_lote_abate))) HABILITACAO,\n"
        "       CASE WHEN pl.ID_PALLET IS NULL THEN NULL\n"
        "            WHEN UPPER(pl.SITUACAO) = 'E' THEN 'Expedido/Finalizado'\n"
        "            WHEN pl.ID_ENDERECO_ALMOXARIFADO IS NULL THEN 'Não Endereçado'\n"
        "            WHEN NOT EXISTS (SELECT 1 FROM zenda_ven.lote_separacao_leitura rs\n"
        "                              WHERE rs.id_pallet = pl.id_pallet) THEN 'Em Estoque'\n"
        "            ELSE 'Reservado' END SITUACAO_DESCRICAO,\n"
        // The box's lots are read once and each event looked up from them; the
        // unary plus keeps the planner from indexing those few lots and
        // scanning the event table instead. Events a lot can only have one of
        // (blocked or produced; sold or shipped) share one branch.
        "       (WITH cx AS (\n"
        "          SELECT b.id_lote_entrada, b.data_etiqueta, b.bloqueado, b.expedido,\n"
        "                 b.cancelado, b.id_item_pedido_lote, b.id_item_recepcao_produto,\n"
        "                 b.id_requisicao_produto_item, b.id_item_lote_devolucao\n"
        "            FROM zenda_pcp.lote_entrada b\n"
        "           WHERE b.numero_caixa = :NUMERO_CAIXA)\n"
        "        SELECT ev.STATUS FROM (\n"
        "          SELECT x.STATUS FROM (\n"
        "            SELECT CASE WHEN b.bloqueado = 1 THEN 'Bloqueada' ELSE 'Produzida' END "
        "STATUS,\n"
        "                   b.data_etiqueta DATA, b.id_lote_entrada ID\n"
        "              FROM cx b\n"
        "             WHERE b.bloqueado = 1\n"
        "                OR (" ESTOQUE_CAIXA_VIVA(
            "b") "\n"
                 "                    AND NVL(b.bloqueado, 0) = 0 AND b.id_item_recepcao_produto "
                 "IS NULL\n"
                 "                    AND b.id_requisicao_produto_item IS NULL\n"
                 "                    AND b.id_item_lote_devolucao IS NULL)\n"
                 "            UNION ALL\n"
                 "            SELECT 'Estornada', es.data_estorno, b.id_lote_entrada\n"
                 "              FROM cx b, zenda_pcp.lote_entrada_estorno es\n"
                 "             WHERE es.id_lote_entrada = +b.id_lote_entrada\n"
                 "            UNION ALL\n"
                 "            SELECT 'Recepcionada', b.data_etiqueta, b.id_lote_entrada\n"
                 "              FROM cx b, zenda_ven.item_recepcao_produto ir,\n"
                 "                   zenda_ven.recepcao_produto rp, zenda_mat.nota_entrada ne\n"
                 "             WHERE NVL(b.bloqueado, 0) = 0\n"
                 "               AND ir.id_item_recepcao_produto = +b.id_item_recepcao_produto\n"
                 "               AND rp.id_recepcao_produto = ir.id_recepcao_produto\n"
                 "               AND ne.id_nota_entrada = rp.id_nota_entrada\n"
                 "               AND ne.codigo_fornecedor IS NOT NULL\n"
                 "            UNION ALL\n"
                 "            SELECT CASE WHEN EXISTS (SELECT 1 FROM zenda_fis.nota_fiscal_saida "
                 "nf\n"
                 "                                      WHERE nf.sequencial_pedido = "
                 "ip.sequencial_pedido)\n"
                 "                        THEN 'Vendida' ELSE 'Expedida' END,\n"
                 "                   CASE WHEN EXISTS (SELECT 1 FROM zenda_fis.nota_fiscal_saida "
                 "nf\n"
                 "                                      WHERE nf.sequencial_pedido = "
                 "ip.sequencial_pedido)\n"
                 "                        THEN b.data_etiqueta ELSE ipl.data_movimentacao END,\n"
                 "                   b.id_lote_entrada\n"
                 "              FROM cx b, zenda_ven.item_pedido_lote ipl, zenda_ven.item_pedido "
                 "ip\n"
                 "             WHERE NVL(b.bloqueado, 0) = 0\n"
                 "               AND ipl.id_item_pedido_lote = +b.id_item_pedido_lote\n"
                 "               AND ip.sequencial_item_pedido = ipl.sequencial_item_pedido\n"
                 "            UNION ALL\n"
                 "            SELECT 'Devolvida', b.data_etiqueta, b.id_lote_entrada\n"
                 "              FROM cx b, zenda_ven.item_lote_devolucao ild, "
                 "zenda_ven.lote_devolucao ld\n"
                 "             WHERE NVL(b.bloqueado, 0) = 0\n"
                 "               AND ild.id_item_lote_devolucao = +b.id_item_lote_devolucao\n"
                 "               AND ld.id_lote_devolucao = ild.id_lote_devolucao\n"
                 "               AND ld.codigo_cliente IS NOT NULL\n"
                 "            UNION ALL\n"
                 "            SELECT 'Requisitada', rq.data_movimento, b.id_lote_entrada\n"
                 "              FROM cx b, zenda_ven.requisicao_produto_item ri,\n"
                 "                   zenda_ven.requisicao_produto rq\n"
                 "             WHERE NVL(b.bloqueado, 0) = 0\n"
                 "               AND ri.id_requisicao_produto_item = "
                 "+b.id_requisicao_produto_item\n"
                 "               AND rq.id_requisicao_produto = ri.id_requisicao_produto\n"
                 "            UNION ALL\n"
                 "            SELECT 'Cancelada', inv.data_fim_contagem, b.id_lote_entrada\n"
                 "              FROM cx b, zenda_pcp.inventario_canceladas ic, "
                 "zenda_pcp.inventario inv\n"
                 "             WHERE NVL(b.bloqueado, 0) = 0\n"
                 "               AND ic.id_lote_entrada = +b.id_lote_entrada\n"
                 "               AND inv.id_inventario = ic.id_inventario\n"
                 "            UNION ALL\n"
                 "            SELECT 'Consumida Produção', pd.data_movimento, b.id_lote_entrada\n"
                 "              FROM cx b, zenda_pec.pesagem_desossa pd\n"
                 "             WHERE NVL(b.bloqueado, 0) = 0\n"
                 "               AND pd.id_lote_entrada = +b.id_lote_entrada\n"
                 "               AND pd.id_ordem_producao IS NOT NULL) x\n"
                 "         ORDER BY NVL(x.DATA, TO_DATE('01/01/1900', 'DD/MM/YYYY')) DESC, x.ID "
                 "DESC) ev\n"
                 "        WHERE ROWNUM = 1) STATUS\n"
                 "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto pr,\n"
                 "       zenda_ven.separacao_item_leitura sl, zenda_ven.separacao_item si,\n"
                 "       zenda_pcp.pallet pl, zenda_mat.camara c, zenda_mat.endereco_almoxarifado "
                 "e,\n"
                 "       zenda_mat.almoxarifado a, zenda_pec.destino_abate d\n"
                 " WHERE l.numero_caixa = :NUMERO_CAIXA\n"
                 "   AND pr.sequencial_produto(+) = l.sequencial_produto\n"
                 "   AND sl.id_lote_entrada(+) = l.id_lote_entrada\n"
                 "   AND si.id_separacao_item(+) = sl.id_separacao_item\n"
                 "   AND pl.id_pallet(+) = l.id_pallet\n"
                 "   AND c.id_camara(+) = pl.id_camara\n"
                 "   AND e.id_endereco_almoxarifado(+) = pl.id_endereco_almoxarifado\n"
                 "   AND a.codigo_almoxarifado(+) = l.codigo_almoxarifado\n"
                 "   AND d.id_destino_abate(+) = l.procedencia",
    .fields =
        {
            key_field("ID_LOTE_ENTRADA"),
            written("NUMERO_CAIXA", DataType::Text, 30),
            written("ID_TABELA_PCP", DataType::Integer),
            shown("DATA_PRODUCAO", DataType::DateTime),
            written("USUARIO_CRIACAO", DataType::Text, 30),
            written("DATA_ETIQUETA", DataType::DateTime),
            written("SEQUENCIAL_PRODUTO", DataType::Integer),
            written("QUANTIDADE", DataType::Decimal),
            written("TARA_TOTAL", DataType::Decimal),
            written("PESO", DataType::Decimal),
            written("DATA_VALIDADE", DataType::DateTime),
            written("ID_PALLET", DataType::Integer),
            shown("ID_CAMARA", DataType::Integer),
            shown("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            written("CODIGO_SIF", DataType::Text, 10),
            shown("CODIGO_PRODUTO", DataType::Text, 10),
            shown("PRODUTO_DESCRICAO", DataType::Text, 100),
            shown("CODIGO_UNIDADE_MEDIDA", DataType::Text, 6),
            shown("ID_SEPARACAO", DataType::Integer),
            shown("EXPEDIDO", DataType::Integer),
            shown("CANCELADO", DataType::Integer),
            written("ID_ITEM_PEDIDO_LOTE", DataType::Integer),
            written("CODIGO_ALMOXARIFADO", DataType::Integer),
            shown("ALMOXARIFADO_NOME", DataType::Text, 60),
            shown("ENDERECO_DESCRICAO", DataType::Text, 100),
            shown("CAMARA_DESCRICAO", DataType::Text, 60),
            shown("HABILITACAO", DataType::Text, 5),
            shown("SITUACAO_DESCRICAO", DataType::Text, 30),
            shown("STATUS", DataType::Text, 30),
        },
    .update_table = "ZENDA_PCP.LOTE_ENTRADA",
});

// Live boxes of one pallet in box-number order, filtered by the same ESTOQUE_CAIXA_VIVA condition
// as tPallet's weight and box count. Shipped, cancelled or ordered boxes are therefore left out.
// Unlike tEtiquetaProduto, chamber and address are the box's own columns and every column is
// written back. ApplyChanges gives this entry no step before its rows are stored.
const frame::QueryDef& tEtiquetasNoPallet = queries().add({
    .name = "tEtiquetasNoPallet",
    .sql =
        "SELECT l.ID_LOTE_ENTRADA, l.NUMERO_CAIXA, l.ID_TABELA_PCP, l.DATA_PRODUCAO,\n"
        "       l.USUARIO_CRIACAO, l.DATA_ETIQUETA, l.SEQUENCIAL_PRODUTO, l.QUANTIDADE,\n"
        "       l.TARA_TOTAL, l.PESO, l.DATA_VALIDADE, l.ID_PALLET, l.ID_CAMARA,\n"
        "       l.ID_ENDERECO_ALMOXARIFADO, l.CODIGO_SIF\n"
        "  FROM zenda_pcp.lote_entrada l\n"
        " WHERE l.id_pallet = :ID_PALLET AND " ESTOQUE_CAIXA_VIVA("l") "\n"
                                                                       " ORDER BY l.NUMERO_CAIXA",
    .fields =
        {
            key_field("ID_LOTE_ENTRADA"),
            written("NUMERO_CAIXA", DataType::Text, 30),
            written("ID_TABELA_PCP", DataType::Integer),
            written("DATA_PRODUCAO", DataType::DateTime),
            written("USUARIO_CRIACAO", DataType::Text, 30),
            written("DATA_ETIQUETA", DataType::DateTime),
            written("SEQUENCIAL_PRODUTO", DataType::Integer),
            written("QUANTIDADE", DataType::Decimal),
            written("TARA_TOTAL", DataType::Decimal),
            written("PESO", DataType::Decimal),
            written("DATA_VALIDADE", DataType::DateTime),
            written("ID_PALLET", DataType::Integer),
            written("ID_CAMARA", DataType::Integer),
            written("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            written("CODIGO_SIF", DataType::Text, 10),
        },
    .update_table = "zenda_pcp.lote_entrada",
});

// The company the terminal works for travels with each addressing row; it is
// selected as 0 and never stored.
const frame::QueryDef& tEnderecamentoCaixa = queries().add({
    .name = "tEnderecamentoCaixa",
    .sql = "SELECT ec.ID_ENDERECAMENTO_CAIXA, ec.ID_CAMARA, ec.ID_ENDERECO_ALMOXARIFADO,\n"
           "       ec.ID_LOTE_ENTRADA, ec.DATA, ec.USUARIO, ec.OPERACAO,\n"
           "       0 CODIGO_EMPRESA_CONECTADA\n"
           "  FROM zenda_pcp.enderecamento_caixa ec\n"
           " WHERE ec.ID_ENDERECAMENTO_CAIXA IS NULL",
    .fields =
        {
            key_field("ID_ENDERECAMENTO_CAIXA"),
            written("ID_CAMARA", DataType::Integer),
            written("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            written("ID_LOTE_ENTRADA", DataType::Integer),
            written("DATA", DataType::DateTime),
            written("USUARIO", DataType::Text, 30),
            written("OPERACAO", DataType::Text, 1),
            shown("CODIGO_EMPRESA_CONECTADA", DataType::Integer),
        },
    .update_table = "ZENDA_PCP.ENDERECAMENTO_CAIXA",
});

// Filters on a null key, so it reads no stored addressing and serves the columns of new rows.
// ApplyChanges runs company_first on this entry, taking the company from the first written row.
// The company column is shown only and never stored, while the database still requires
// USUARIO_CRIACAO on insert.
const frame::QueryDef& tEnderecamentoPallet = queries().add({
    .name = "tEnderecamentoPallet",
    .sql = "SELECT ep.ID_ENDERECAMENTO_PALLET, ep.ID_PALLET, ep.DATA_CRIACAO, ep.USUARIO_CRIACAO,\n"
           "       ep.OPERACAO, ep.ID_CAMARA, ep.ID_ENDERECO_ALMOXARIFADO,\n"
           "       0 CODIGO_EMPRESA_CONECTADA\n"
           "  FROM zenda_pcp.enderecamento_pallet ep\n"
           " WHERE ep.ID_ENDERECAMENTO_PALLET IS NULL",
    .fields =
        {
            key_field("ID_ENDERECAMENTO_PALLET"),
            written("ID_PALLET", DataType::Integer),
            written("DATA_CRIACAO", DataType::DateTime),
            written("USUARIO_CRIACAO", DataType::Text, 30),
            written("OPERACAO", DataType::Text, 1),
            written("ID_CAMARA", DataType::Integer),
            written("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            shown("CODIGO_EMPRESA_CONECTADA", DataType::Integer),
        },
    .update_table = "ZENDA_PCP.ENDERECAMENTO_PALLET",
});

#undef ESTOQUE_CAIXA_VIVA

}  // namespace services::estoque
