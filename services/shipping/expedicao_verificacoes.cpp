// TExpedicao: the questions a shipping terminal asks about a scanned box
// before it loads it: what the box is and where it went, first-in-first-out
// control of the item's product line, the item's shipping criteria, FIFO
// campaigns, production blocks and the export eligibility of a quarter for
// the item's market. Nothing here writes.
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/regional.h"
#include "services/production/exigencia_exportacao.h"
#include "services/shipping/expedicao_valores.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace expedicao {

namespace {

using db::Value;

// One box by number, or every box of a pallet (shipped and cancelled ones
// too while VALIDAR_EXPEDICAO is unset), with where it went: loaded on an
// order, consumed by a deboning weighing or a requisition, or cancelled by
// an inventory. REGISTRO numbers the labels of one box number, newest first.
const frame::QueryDef& tValidarEtiquetaExpedicao = queries().add({
    .name = "tValidarEtiquetaExpedicao",
    .sql =
        "SELECT l.NUMERO_CAIXA, l.ID_LOTE_ENTRADA, pr.DESCRICAO DESCRICAO_PRODUTO, "
        "pr.CODIGO_PRODUTO,\n"
        "       l.SEQUENCIAL_PRODUTO, l.DATA_IMPRESSA DATA_PRODUCAO, l.DATA_VALIDADE, l.PESO,\n"
        "       l.PESO + NVL(l.TARA_TOTAL, 0) PESO_BRUTO, l.EXPEDIDO, l.CANCELADO,\n"
        "       l.DATA_MOVIMENTACAO_SAIDA, l.ID_ITEM_PEDIDO_LOTE, ip.SEQUENCIAL_PEDIDO,\n"
        "       l.ID_PARAMETRO_LOTE, l.ID_ENDERECO_ALMOXARIFADO, l.ID_TABELA_PCP "
        "ID_ORDEM_PRODUCAO,\n"
        "       CASE WHEN ipl.ID_ITEM_PEDIDO_LOTE IS NOT NULL THEN\n"
        "            'Etiqueta expedida no Pedido '||p.sequencial_pedido||' Romaneio: '||"
        "p.sequencial_romaneio ||' em '||to_char(ipl.data_movimentacao,'dd/mm/yyyy hh24:mi:ss')\n"
        "            WHEN pd.ID_PESAGEM_DESOSSA IS NOT NULL THEN\n"
        "            'Etiqueta consumida na OP '||op.id_tabela_pcp||' em '||"
        "to_char(pd.data_movimento,'dd/mm/yyyy hh24:mi:ss')\n"
        "            WHEN rqi.ID_REQUISICAO_PRODUTO_ITEM IS NOT NULL THEN\n"
        "            'Etiqueta consumida na Requisição '||rq.documento||' em '||"
        "to_char(rqi.data_movimentacao ,'dd/mm/yyyy hh24:mi:ss')\n"
        "            WHEN ic.ID_INVENTARIO_CANCELADAS IS NOT NULL THEN\n"
        "            'Etiqueta cancelada no inventário '||ipr.id_inventario||' em '||"
        "to_char(ic.data_criacao ,'dd/mm/yyyy hh24:mi:ss')\n"
        "       END MENSAGEM_CONSUMO,\n"
        "       l.CODIGO_ALMOXARIFADO, NVL(pl.SOBRA_PRODUCAO, 0) SOBRA_PRODUCAO,\n"
        "       NVL(pl.PERMITI_EXPEDIR_SOBRA, 0) PERMITE_EXPEDIR_SOBRA, l.ID_ITEM_LOTE_DEVOLUCAO,\n"
        "       l.LIBERADO, TRUNC(SYSDATE) DATA_CONSUMO,\n"
        "       ROW_NUMBER() OVER (PARTITION BY l.NUMERO_CAIXA\n"
        "                          ORDER BY l.DATA_ETIQUETA DESC, l.ID_LOTE_ENTRADA DESC) "
        "REGISTRO,\n"
        "       l.ID_ORDEM_VENDA, l.NUMERO_LOTE, pr.TIPO_CLASSIFICACAO,"
        " pr.APURACAO_QUANTIDADE_EXPEDIDA,\n"
        "       l.QUANTIDADE, l.BLOQUEADO, pr.PERMITE_PESO_PADRAO, pr.PESO_LIQUIDO, l.INCOMPLETA,\n"
        "       l.ID_PALLET, a.NOME ALMOXARIFADO_NOME, pd.BANDA, pd.ID_REGISTRO_ABATE,\n"
        "       ra.ID_CARCACA_PESAGEM, trim(TO_CHAR(l.peso,'999999990D999') || ' Kg') PESO_STR,\n"
        "       l.DATA_ABATE, COUNT(*) OVER () QTDE_ETIQUETAS, pr.FORMA_MOVIMENTACAO,\n"
        "       pr.FORMA_RECEBIMENTO, pr.REGRA_SAIDA, pr.IMPRIMIR_ETIQUETA_PRODUTO,\n"
        "       pr.PALETIZACAO_OBRIGATORIA, pr.UTILIZA_ATUALIZACAO_ETQ_RECP, "
        "p.SEQUENCIAL_ROMANEIO\n"
        "  FROM zenda_pcp.lote_entrada l\n"
        "  LEFT JOIN zenda_ven.produto pr ON pr.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN zenda_ven.item_pedido_lote ipl ON ipl.ID_ITEM_PEDIDO_LOTE = "
        "l.ID_ITEM_PEDIDO_LOTE\n"
        "  LEFT JOIN zenda_ven.item_pedido ip ON ip.SEQUENCIAL_ITEM_PEDIDO = "
        "ipl.SEQUENCIAL_ITEM_PEDIDO\n"
        "  LEFT JOIN zenda_ven.pedido p ON p.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
        "  LEFT JOIN zenda_pec.pesagem_desossa pd ON pd.ID_LOTE_ENTRADA = l.ID_LOTE_ENTRADA\n"
        "  LEFT JOIN zenda_pcp.tabela_pcp op ON op.ID_TABELA_PCP = pd.ID_ORDEM_PRODUCAO\n"
        "  LEFT JOIN zenda_ven.requisicao_produto_item rqi\n"
        "         ON rqi.ID_REQUISICAO_PRODUTO_ITEM = l.ID_REQUISICAO_PRODUTO_ITEM\n"
        "  LEFT JOIN zenda_ven.requisicao_produto rq\n"
        "         ON rq.ID_REQUISICAO_PRODUTO = rqi.ID_REQUISICAO_PRODUTO\n"
        "  LEFT JOIN zenda_pcp.inventario_canceladas ic ON ic.ID_LOTE_ENTRADA = l.ID_LOTE_ENTRADA\n"
        "  LEFT JOIN zenda_pcp.inventario_produto ipr\n"
        "         ON ipr.ID_INVENTARIO = ic.ID_INVENTARIO\n"
        "        AND ipr.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN zenda_pcp.parametro_lote pl ON pl.ID_PARAMETRO_LOTE = l.ID_PARAMETRO_LOTE\n"
        "  LEFT JOIN zenda_pcp.item_tabela_pcp itp ON itp.ID_ITEM_TABELA_PCP = "
        "l.ID_ITEM_TABELA_PCP\n"
        "  LEFT JOIN zenda_mat.almoxarifado a ON a.CODIGO_ALMOXARIFADO = l.CODIGO_ALMOXARIFADO\n"
        "  LEFT JOIN zenda_pec.registro_abate ra ON ra.ID_REGISTRO_ABATE = pd.ID_REGISTRO_ABATE\n"
        " WHERE (((l.numero_caixa = :codBar) and (:id_pallet = 0)) or (l.id_pallet = :id_pallet))\n"
        "   AND (((l.expedido  = 0) AND (l.cancelado = 0)) or (nvl(:validar_expedicao,0) = 0))\n"
        "   AND (:sequencial_produto = 0 OR l.SEQUENCIAL_PRODUTO = :sequencial_produto)\n"
        " ORDER BY l.NUMERO_CAIXA, l.DATA_ETIQUETA DESC, l.ID_LOTE_ENTRADA DESC",
});

// Every label of one box number, whatever its shipped or cancelled state, newest label first by
// label date and then by lot id. It adds the destination of the receiving item the box came from
// and the product's validity days. The left joins keep boxes that have no product or receiving
// row, with those columns null.
const frame::QueryDef& tBuscaLoteEntrada = queries().add({
    .name = "tBuscaLoteEntrada",
    .sql =
        "SELECT l.ID_LOTE_ENTRADA, l.NUMERO_CAIXA, l.PESO, l.QUANTIDADE, l.ID_GANCHEIRA,\n"
        "       l.DATA_PRODUCAO, l.SEQUENCIAL_PRODUTO, NVL(l.CANCELADO, 0) CANCELADO,\n"
        "       l.ID_ITEM_PEDIDO_LOTE, l.EXPEDIDO, l.ID_ORDEM_VENDA, l.ID_IDIOMA, l.DATA_ABATE,\n"
        "       l.DATA_VALIDADE, l.ID_ITEM_RECEPCAO_PRODUTO, l.ID_PALLET,\n"
        "       d.DESCRICAO DESCRICAO_DESTINO, l.INCOMPLETA, pr.DIAS_VALIDADE\n"
        "  FROM zenda_pcp.lote_entrada l\n"
        "  LEFT JOIN zenda_ven.produto pr ON pr.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN zenda_ven.item_recepcao_produto it\n"
        "         ON it.ID_ITEM_RECEPCAO_PRODUTO = l.ID_ITEM_RECEPCAO_PRODUTO\n"
        "  LEFT JOIN zenda_ven.destino_recepcao_produto d\n"
        "         ON d.ID_DESTINO_RECEPCAO_PRODUTO = it.ID_DESTINO_RECEPCAO_PRODUTO\n"
        " WHERE l.NUMERO_CAIXA = :numero_caixa\n"
        " ORDER BY l.DATA_ETIQUETA DESC, l.ID_LOTE_ENTRADA DESC",
});

// Matches on both company and EAN code, so a code registered for more than one product of the
// company returns one row per product. PADRAO comes back as stored for the caller to choose among
// them.
const frame::QueryDef& tProdutoCodigoEAN = queries().add({
    .name = "tProdutoCodigoEAN",
    .sql = "SELECT e.ID_PRODUTO_EAN, e.SEQUENCIAL_PRODUTO, e.CODIGO_EAN, e.PADRAO\n"
           "  FROM ZENDA_VEN.PRODUTO_EAN e\n"
           " WHERE e.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
           "   AND e.CODIGO_EAN = :CODIGO_EAN",
});

// The weighings recorded for one pallet, in no set order, so a pallet weighed more than once
// yields several rows.
const frame::QueryDef& tPalletPesagem = queries().add({
    .name = "tPalletPesagem",
    .sql =
        "SELECT pp.ID_PALLET_PESAGEM, pp.SEQUENCIAL_ROMANEIO, pp.ID_CONTAINER, pp.ID_PALLET,\n"
        "       pp.TEMPERATURA, pp.PESO_BRUTO, pp.TARA_BALANCA, pp.PESO_LIQUIDO, pp.PESO_CAIXAS,\n"
        "       pp.TARA_PALLET, pp.USUARIO_PESAGEM, pp.NOME_ESTACAO_PESAGEM, pp.DATA_PESAGEM\n"
        "  FROM zenda_pcp.pallet_pesagem pp\n"
        " WHERE pp.ID_PALLET = :ID_PALLET",
});

// The stock that could serve the item: the product's live boxes in the
// order's company, still valid, in chambers open for sale; returned boxes
// only when the company counts them, production leftovers only when their
// lot parameter lets them ship.
const frame::QueryDef& tControleLogistica = queries().add({
    .name = "tControleLogistica",
    .sql = "SELECT li.HABILITA_PEPS, li.DIAS_ALERTA_PEPS, li.DIAS_BLOQUEIO_PEPS, "
           "li.SEQUENCIAL_LINHA,\n"
           "       li.CODIGO_LINHA, li.DESCRICAO DESCRICAO_LINHA, cl.ISENTA_PEPS,\n"
           "       CASE WHEN EXISTS (SELECT 1 FROM zenda_ven.liberacao_peps lp\n"
           "                          WHERE lp.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
           "                            AND lp.SEQUENCIAL_PRODUTO = ip.SEQUENCIAL_PRODUTO)\n"
           "            THEN 1 ELSE 0 END PEDIDO_LIBERADO_LOGISTICA,\n"
           "       e.MENOR_DATA_PRODUCAO, e.MENOR_DATA_VALIDADE, e.DIAS_MENOR_PRODUCAO,\n"
           "       e.DIAS_MENOR_VALIDADE\n"
           "  FROM zenda_ven.item_pedido ip\n"
           "  JOIN zenda_ven.pedido p ON p.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
           "  JOIN zenda_ven.produto pr ON pr.SEQUENCIAL_PRODUTO = ip.SEQUENCIAL_PRODUTO\n"
           "  JOIN zenda_ven.linha li ON li.SEQUENCIAL_LINHA = pr.SEQUENCIAL_LINHA\n"
           "  LEFT JOIN zenda_fin.cliente cl ON cl.CODIGO_CLIENTE = p.CODIGO_CLIENTE,\n"
           "       (SELECT MIN(le.data_impressa) MENOR_DATA_PRODUCAO,\n"
           "               MIN(le.data_validade) MENOR_DATA_VALIDADE,\n"
           "               trunc(SYSDATE) - trunc(MIN(le.data_impressa)) DIAS_MENOR_PRODUCAO,\n"
           "               trunc(MIN(le.data_validade)) - trunc(SYSDATE) DIAS_MENOR_VALIDADE\n"
           "          FROM zenda_ven.item_pedido i2\n"
           "          JOIN zenda_ven.pedido p2 ON p2.SEQUENCIAL_PEDIDO = i2.SEQUENCIAL_PEDIDO\n"
           "          JOIN zenda_mat.almoxarifado a ON a.CODIGO_EMPRESA = p2.CODIGO_EMPRESA\n"
           "          JOIN zenda_pcp.lote_entrada le\n"
           "            ON le.CODIGO_ALMOXARIFADO = a.CODIGO_ALMOXARIFADO\n"
           "           AND le.SEQUENCIAL_PRODUTO = i2.SEQUENCIAL_PRODUTO\n"
           "          LEFT JOIN zenda_mat.endereco_almoxarifado ea\n"
           "                 ON ea.ID_ENDERECO_ALMOXARIFADO = le.ID_ENDERECO_ALMOXARIFADO\n"
           "          LEFT JOIN zenda_mat.camara c ON c.ID_CAMARA = ea.ID_CAMARA\n"
           "          LEFT JOIN zenda_pcp.parametro_lote pl ON pl.ID_PARAMETRO_LOTE = "
           "le.ID_PARAMETRO_LOTE\n"
           "          LEFT JOIN zenda_ven.parametros pa ON pa.CODIGO_EMPRESA = p2.CODIGO_EMPRESA\n"
           "         WHERE i2.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido\n"
           "           AND NVL(le.EXPEDIDO, 0) = 0\n"
           "           AND NVL(le.CANCELADO, 0) = 0\n"
           "           AND le.DATA_VALIDADE > TRUNC(SYSDATE)\n"
           "           AND nvl(c.nao_disponivel_venda,0) = 0\n"
           "           AND (le.ID_ITEM_LOTE_DEVOLUCAO IS NULL OR NVL(pa.INCLUIR_DEVOLUCAO_PEPS, 0) "
           "= 1)\n"
           "           AND (NVL(pl.SOBRA_PRODUCAO, 0) <> 1 OR NVL(pl.PERMITI_EXPEDIR_SOBRA, 0) = "
           "1)) e\n"
           " WHERE ip.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido",
});

// Only whether the item has shipping criteria and of which kind. Unlike tCriterio, it looks at no
// box.
const frame::QueryDef& tExisteCriterio = queries().add({
    .name = "tExisteCriterio",
    .sql = "SELECT ce.ID_CRITERIO_EXPEDICAO, ce.CRITERIO\n"
           "  FROM zenda_ven.criterio_expedicao ce\n"
           " WHERE ce.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido",
});

// The criteria of the item the box meets: production date ("P") or validity
// ("V") within the range, or the same lot number ("L").
const frame::QueryDef& tCriterio = queries().add({
    .name = "tCriterio",
    .sql = "SELECT ce.ID_CRITERIO_EXPEDICAO, ce.DATA_INICIAL, ce.DATA_FINAL, ce.QUANTIDADE,\n"
           "       ip.QUANTIDADE_EXPEDIDO\n"
           "  FROM zenda_ven.criterio_expedicao ce, zenda_ven.item_pedido ip\n"
           " WHERE ce.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO\n"
           "   AND ip.SEQUENCIAL_ITEM_PEDIDO = ce.SEQUENCIAL_ITEM_PEDIDO\n"
           "   AND ((ce.CRITERIO = 'P' AND :DATA_PRODUCAO BETWEEN ce.DATA_INICIAL AND "
           "ce.DATA_FINAL)\n"
           "     OR (ce.CRITERIO = 'V' AND :DATA_VALIDADE BETWEEN ce.DATA_INICIAL AND "
           "ce.DATA_FINAL)\n"
           "     OR (ce.CRITERIO = 'L' AND ce.NUMERO_LOTE = :NUMERO_LOTE))",
});

// Campaigns in use by open orders count their loaded boxes whatever their
// validity; unused ones are offered until their final day.
const frame::QueryDef& tCampanhaFIFOVigente = queries().add({
    .name = "tCampanhaFIFOVigente",
    .sql =
        "SELECT cf.ID_CAMPANHA_FIFO, cf.DESCRICAO, cf.ID_FAIXA_FIFO, icf.QUANTIDADE_DISPONIVEL,\n"
        "       COUNT(ipl.ID_ITEM_PEDIDO_LOTE) QUANTIDADE_EXPEDIDA,\n"
        "       icf.QUANTIDADE_DISPONIVEL - COUNT(ipl.ID_ITEM_PEDIDO_LOTE) QUANTIDADE_RESERVADA\n"
        "  FROM zenda_ven.campanha_fifo cf\n"
        "  JOIN zenda_ven.item_campanha_fifo icf ON icf.ID_CAMPANHA_FIFO = cf.ID_CAMPANHA_FIFO\n"
        "  JOIN zenda_ven.item_pedido ip ON ip.ID_CAMPANHA_FIFO = cf.ID_CAMPANHA_FIFO\n"
        "  JOIN zenda_ven.pedido p ON p.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
        "  LEFT JOIN zenda_ven.item_pedido_lote ipl\n"
        "         ON ipl.SEQUENCIAL_ITEM_PEDIDO = ip.SEQUENCIAL_ITEM_PEDIDO\n"
        " WHERE cf.CODIGO_EMPRESA = :codigo_empresa\n"
        "   AND icf.SEQUENCIAL_PRODUTO = :sequencial_produto\n"
        "   AND NVL(p.SITUACAO, ' ') NOT IN ('F', 'C', 'R')\n"
        " GROUP BY cf.ID_CAMPANHA_FIFO, cf.DESCRICAO, cf.ID_FAIXA_FIFO,"
        " icf.QUANTIDADE_DISPONIVEL\n"
        "UNION ALL\n"
        "SELECT cf.ID_CAMPANHA_FIFO, cf.DESCRICAO, cf.ID_FAIXA_FIFO, icf.QUANTIDADE_DISPONIVEL,\n"
        "       0, icf.QUANTIDADE_DISPONIVEL\n"
        "  FROM zenda_ven.campanha_fifo cf\n"
        "  JOIN zenda_ven.item_campanha_fifo icf ON icf.ID_CAMPANHA_FIFO = cf.ID_CAMPANHA_FIFO\n"
        " WHERE cf.CODIGO_EMPRESA = :codigo_empresa\n"
        "   AND icf.SEQUENCIAL_PRODUTO = :sequencial_produto\n"
        "   AND cf.data_vigencia_final >= trunc(sysdate)\n"
        "   AND NOT EXISTS (SELECT 1 FROM zenda_ven.item_pedido ip, zenda_ven.pedido p\n"
        "                    WHERE ip.ID_CAMPANHA_FIFO = cf.ID_CAMPANHA_FIFO\n"
        "                      AND p.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
        "                      AND NVL(p.SITUACAO, ' ') NOT IN ('F', 'C', 'R'))",
});

// The box when it is eligible for the campaign; the count is over every
// eligible box of the product, plus one when the item already carries a
// campaign.
const frame::QueryDef& tItemCampanhaFIFO = queries().add({
    .name = "tItemCampanhaFIFO",
    .sql = "SELECT x.NUMERO_CAIXA, x.SEQUENCIAL_PRODUTO, x.ID_LOTE_ENTRADA, x.DATA_VALIDADE,\n"
           "       x.QUANTIDADE_CAIXAS\n"
           "  FROM (SELECT le.NUMERO_CAIXA, le.SEQUENCIAL_PRODUTO, le.ID_LOTE_ENTRADA,"
           " le.DATA_VALIDADE,\n"
           "               count(*) over() +\n"
           "               (SELECT COUNT(*) FROM zenda_ven.item_pedido ic\n"
           "                 WHERE ic.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO\n"
           "                   AND ic.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
           "                   AND ic.ID_CAMPANHA_FIFO IS NOT NULL) QUANTIDADE_CAIXAS\n"
           "          FROM zenda_pcp.lote_entrada le\n"
           "          JOIN zenda_mat.almoxarifado a ON a.CODIGO_ALMOXARIFADO = "
           "le.CODIGO_ALMOXARIFADO\n"
           "          JOIN zenda_ven.campanha_fifo cf ON cf.ID_CAMPANHA_FIFO = :ID_CAMPANHA_FIFO\n"
           "          JOIN zenda_ven.item_campanha_fifo icf\n"
           "            ON icf.ID_CAMPANHA_FIFO = cf.ID_CAMPANHA_FIFO\n"
           "           AND icf.SEQUENCIAL_PRODUTO = le.SEQUENCIAL_PRODUTO\n"
           "          LEFT JOIN zenda_pcp.parametro_lote pl ON pl.ID_PARAMETRO_LOTE = "
           "le.ID_PARAMETRO_LOTE\n"
           "         WHERE le.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
           "           AND a.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
           "           AND NVL(le.EXPEDIDO, 0) = 0\n"
           "           AND NVL(le.CANCELADO, 0) = 0\n"
           "           AND le.ID_ITEM_PEDIDO_LOTE IS NULL\n"
           "           AND NVL(pl.SOBRA_PRODUCAO, 0) = 0\n"
           "           AND NVL(pl.PERMITI_EXPEDIR_SOBRA, 0) = 0\n"
           "           AND le.DATA_VALIDADE >= TRUNC(SYSDATE)\n"
           "           AND ((cf.TIPO_FAIXA = 'F' AND le.DATA_VALIDADE BETWEEN "
           "icf.DATA_VALIDADE_INICIAL AND icf.DATA_VALIDADE_FINAL)\n"
           "             OR (cf.TIPO_FAIXA = 'P' AND le.DATA_IMPRESSA BETWEEN "
           "icf.DATA_PRODUCAO_INICIAL AND icf.DATA_PRODUCAO_FINAL)\n"
           "             OR cf.TIPO_FAIXA = 'C')) x\n"
           " WHERE x.NUMERO_CAIXA = :NUMERO_CAIXA",
});

// The order, company and product of one order item. The inner join with produto means an item
// whose product row is missing returns no row.
const frame::QueryDef& qItemPedidoCampanha = queries().add({
    .name = "qItemPedidoCampanha",
    .sql = "SELECT p.sequencial_pedido, p.codigo_empresa, ip.sequencial_produto\n"
           "  FROM zenda_ven.pedido p, zenda_ven.item_pedido ip, zenda_ven.produto pr\n"
           " WHERE ip.sequencial_item_pedido = :sequencial_item_pedido\n"
           "   AND p.sequencial_pedido = ip.sequencial_pedido\n"
           "   AND pr.sequencial_produto = ip.sequencial_produto",
});

// Asks the stock package for a block code on one box. validarBloqueioProducao treats 1 and 2 as
// specific blocks and lets any other value through to its own block-record check.
const frame::QueryDef& qBloqueioProducao = queries().add({
    .name = "qBloqueioProducao",
    .sql = "SELECT ZENDA_MAT.PKG_SALDO_ESTOQUE.VALIDA_BLOQUEIO_PRODUCAO(:P_CODIGO_EMPRESA, "
           ":P_CODIGO_MATERIAL, :P_NUMERO_CAIXA) BLOQUEIO FROM DUAL",
});

// Live labels of the box that are marked blocked and held in a warehouse of the given company. A
// blocked label in another company's warehouse is not found.
const frame::QueryDef& tLoteEntradaBloqueioProducao = queries().add({
    .name = "tLoteEntradaBloqueioProducao",
    .sql = "SELECT le.ID_LOTE_ENTRADA, le.NUMERO_CAIXA\n"
           "  FROM zenda_pcp.lote_entrada le, zenda_mat.almoxarifado a\n"
           " WHERE le.NUMERO_CAIXA = :NUMERO_CAIXA\n"
           "   AND le.BLOQUEADO = 1\n"
           "   AND NVL(le.EXPEDIDO, 0) = 0\n"
           "   AND NVL(le.CANCELADO, 0) = 0\n"
           "   AND a.CODIGO_ALMOXARIFADO = le.CODIGO_ALMOXARIFADO\n"
           "   AND a.CODIGO_EMPRESA = :CODIGO_EMPRESA",
});

// Block history of one lot with two ready-made texts, one worded for a single box and one for a
// pallet. This file raises only MENSAGEM_ERRO.
const frame::QueryDef& tHistoricoBloqueioLoteEntrada = queries().add({
    .name = "tHistoricoBloqueioLoteEntrada",
    .sql = "SELECT v.CODIGO_SETOR, v.DESCRICAO_SETOR_INDUSTRIA, v.CODIGO_MOTIVO_BLOQUEIO,\n"
           "       v.DESCRICAO_MOTIVO_BLOQUEIO,\n"
           "       'Operação não permitida! Esse produto foi bloqueado pelo Setor: ' ||"
           " v.CODIGO_SETOR || '-' || v.DESCRICAO_SETOR_INDUSTRIA || '! Pelo motivo: ' ||"
           " v.CODIGO_MOTIVO_BLOQUEIO || '-' || v.DESCRICAO_MOTIVO_BLOQUEIO || '! Verifique!'"
           " MENSAGEM_ERRO,\n"
           "       'Operação não permitida! Existem etiquetas bloqueadas pelo Setor: ' ||"
           " v.CODIGO_SETOR || '-' || v.DESCRICAO_SETOR_INDUSTRIA || '! Pelo motivo: ' ||"
           " v.CODIGO_MOTIVO_BLOQUEIO || '-' || v.DESCRICAO_MOTIVO_BLOQUEIO ||"
           " ' dentro deste Pallet! Verifique!' MENSAGEM_ERRO_PALLET\n"
           "  FROM ZENDA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA v\n"
           " WHERE v.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA",
});

// The one market destination of an order item, read as it is: an unset
// limit stays 0.
const frame::QueryDef& tVerificaDestinoExpedicao = queries().add({
    .name = "tVerificaDestino",
    .sql = "SELECT d.ID_DESTINO_ABATE, d.SIGLA, d.DESCRICAO, NVL(d.DATA_ABATE, 0) DATA_ABATE,\n"
           "       NVL(d.PH, 0) PH, NVL(d.TEMPO_MATURACAO, 0) TEMPO_MATURACAO,\n"
           "       NVL(d.CLASSIFICADO_ABATE, 0) CLASSIFICADO_ABATE,\n"
           "       NVL(d.IMPRIME_ETIQUETA, 0) IMPRIME_ETIQUETA, d.LAYOUT_ETIQUETA LAYOUT,\n"
           "       NVL(d.QUANTIDADE_TEMPO, 0) QTDE_TEMPO_MATURACAO,\n"
           "       NVL(decode(d.modelo_rastreabilidade, 'S', 3, 'B', 2, 'N', 1), 0)"
           " MODELO_RASTREABILIDADE,\n"
           "       NVL(d.EXIGENCIA_CRONOLOGIA, 0) EXIGENCIA_CRONOLOGIA,\n"
           "       NVL(d.MES_MININO_CRONOLOGIA, 0) MES_MININO_CRONOLOGIA,\n"
           "       NVL(d.MES_MAXIMO_CRONOLOGIA, 0) MES_MAXIMO_CRONOLOGIA,\n"
           "       NVL(d.MINIMO_PH_MATURADO, 0) MINIMO_PH_MATURADO,\n"
           "       NVL(d.LIMITE_PH_MATURADO, 0) LIMITE_PH_MATURADO,\n"
           "       NVL(d.MINIMO_PH, 0) MINIMO_PH, NVL(d.LIMITE_PH, 0) LIMITE_PH,\n"
           "       l.ATIVO LAYOUT_ATIVO\n"
           "  FROM zenda_pec.destino_abate d, zenda_ven.layout_exp l\n"
           " WHERE d.ID_DESTINO_ABATE = :id_destino_abate\n"
           "   AND l.id_layout_exp(+) = d.layout_etiqueta",
});

int inteiro_de(const Value& v) {
  // static_cast truncates toward zero, so 1.9 reads as 1. This matters where the result is
  // compared exactly, as with the block codes 1 and 2.
  return static_cast<int>(db::number_or_zero(v));
}

}  // namespace

// A stock lot by its identifier (or by receiving item, or by return item),
// with its lot number and validity, the product's material and the company
// of its warehouse.
const frame::QueryDef& tLoteEntrada = queries().add({
    .name = "tLoteEntrada",
    .sql =
        "SELECT le.ID_LOTE_ENTRADA, le.NUMERO_CAIXA, le.PESO, le.QUANTIDADE, le.ID_GANCHEIRA,\n"
        "       le.DATA_PRODUCAO, le.SEQUENCIAL_PRODUTO, le.CANCELADO, le.ID_ITEM_PEDIDO_LOTE,\n"
        "       le.EXPEDIDO, le.ID_ORDEM_VENDA, le.ID_IDIOMA, le.NUMERO_LOTE, le.DATA_VALIDADE,\n"
        "       pr.CODIGO_MATERIAL, a.CODIGO_EMPRESA\n"
        "  FROM zenda_pcp.lote_entrada le\n"
        "  LEFT JOIN zenda_ven.produto pr ON pr.SEQUENCIAL_PRODUTO = le.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN zenda_mat.almoxarifado a ON a.CODIGO_ALMOXARIFADO = le.CODIGO_ALMOXARIFADO\n"
        " WHERE (:ID_LOTE_ENTRADA = 0 AND le.ID_ITEM_RECEPCAO_PRODUTO = "
        ":ID_ITEM_RECEPCAO_PRODUTO)\n"
        "    OR (:ID_ITEM_RECEPCAO_PRODUTO = 0 AND le.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA)\n"
        "    OR (:ID_LOTE_ENTRADA = 0 AND le.ID_ITEM_RECEPCAO_PRODUTO IS NULL\n"
        "        AND le.ID_ITEM_LOTE_DEVOLUCAO = :ID_ITEM_RECEPCAO_PRODUTO)\n"
        " ORDER BY le.ID_LOTE_ENTRADA",
});

}  // namespace expedicao

// A bar code starting with 'P' names a pallet and fetches all its boxes; any other text is taken
// as one box number. For example, "P123" gives pallet 123, while "7891234" keeps pallet 0 and
// matches NUMERO_CAIXA = '7891234'.
frame::ResultList TExpedicao::GetValidaEtiqueta(const std::string& codbar,
                                                std::int64_t sequencial_produto) {
  std::int64_t pallet = 0;
  // An empty bar code skips the pallet branch and searches for a box numbered with the empty text.
  if (!codbar.empty() && codbar[0] == 'P') {
    const std::string numero = codbar.substr(1);
    const auto n = frame::parse_number(numero, context().settings.regional);
    // parse_number alone could accept a regional separator or a sign. The digit check rejects
    // anything but digits after the 'P', so "P12,5" and "P-3" both fail with BadArgument.
    if (!n || numero.find_first_not_of("0123456789") != std::string::npos)
      throw frame::Error("ID Pallet não localizado no código de barras lido",
                         frame::ErrorKind::BadArgument);
    pallet = static_cast<std::int64_t>(*n);
  }
  frame::Query& q = query(expedicao::tValidarEtiquetaExpedicao);
  // The full bar code, 'P' included, is still bound. With a nonzero pallet the box-number branch
  // is off anyway, because it also needs :id_pallet = 0.
  q.set_param("codBar", db::Value(codbar));
  q.set_param("id_pallet", db::Value(pallet));
  // A product of 0 turns the product filter off. Any other value keeps only that product's labels,
  // even on a pallet holding several products.
  q.set_param("sequencial_produto", db::Value(sequencial_produto));
  // A null flag makes nvl(:validar_expedicao,0) = 0 true, so shipped and cancelled labels are
  // returned too. The terminal then sees EXPEDIDO, CANCELADO and MENSAGEM_CONSUMO instead of
  // getting no row.
  q.set_param("validar_expedicao", db::Value());
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getBuscaLoteEntrada(const std::string& numero_caixa) {
  frame::Query& q = query(expedicao::tBuscaLoteEntrada);
  // The box number is bound as the text received, with no conversion or check.
  q.set_param("numero_caixa", db::Value(numero_caixa));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::GetProdutoCodigoEAN(const std::string& codigo_ean,
                                                  const std::string& codigo_empresa) {
  frame::Query& q = query(expedicao::tProdutoCodigoEAN);
  // The company code must read as a regional number, or BadArgument is raised before the query
  // runs. A whole code such as "1" binds as an integer to match the numeric key.
  q.set_param("CODIGO_EMPRESA",
              expedicao::numero_texto(codigo_empresa, context().settings.regional));
  // The EAN stays text, so leading zeros in the code are kept.
  q.set_param("CODIGO_EAN", db::Value(codigo_ean));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getPalletPesagem(const std::string& id_pallet) {
  frame::Query& q = query(expedicao::tPalletPesagem);
  // Same conversion as the company code above: "45" binds as the integer 45, and a non-numeric id
  // raises BadArgument.
  q.set_param("ID_PALLET", expedicao::numero_texto(id_pallet, context().settings.regional));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getControleLogistica(const std::string& sequencial_item_pedido) {
  frame::Query& q = query(expedicao::tControleLogistica);
  // The item id is read strictly here, so "12.0", " 12" or "1.200" fail, where numero_texto would
  // accept the regional format.
  q.set_param("sequencial_item_pedido",
              db::Value(expedicao::inteiro_estrito(sequencial_item_pedido)));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getExisteCriterio(const std::string& sequencial_item_pedido) {
  frame::Query& q = query(expedicao::tExisteCriterio);
  // Bound as the text received, without the check getControleLogistica applies to the same
  // argument.
  q.set_param("sequencial_item_pedido", db::Value(sequencial_item_pedido));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getCriterio(const std::string& sequencial_item_pedido,
                                          const std::string& id_lote_entrada) {
  // An id that is not a regional number raises BadArgument before either query runs.
  const db::Value lote = expedicao::numero_texto(id_lote_entrada, context().settings.regional);
  frame::Query& l = query(expedicao::tLoteEntrada);
  l.set_param("ID_LOTE_ENTRADA", lote);
  // A receiving item of 0 selects the tLoteEntrada branch that matches by ID_LOTE_ENTRADA. With a
  // nonzero lot id, the other two branches are off because they need :ID_LOTE_ENTRADA = 0.
  l.set_param("ID_ITEM_RECEPCAO_PRODUTO", db::Value(0));
  l.open();
  // An unknown lot leaves the dates and the lot number empty: no criterion
  // matches.
  frame::Query& q = query(expedicao::tCriterio);
  q.set_param("SEQUENCIAL_ITEM_PEDIDO", db::Value(sequencial_item_pedido));
  // The lot number, production date and validity all come from the lot's row, so only the item id
  // is taken from the terminal for the criterion test.
  q.set_param("NUMERO_LOTE", l.value("NUMERO_LOTE"));
  q.set_param("DATA_PRODUCAO", l.value("DATA_PRODUCAO"));
  q.set_param("DATA_VALIDADE", l.value("DATA_VALIDADE"));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getCampanhaFIFOVigente(const std::string& codigo_empresa,
                                                     const std::string& sequencial_produto) {
  frame::Query& q = query(expedicao::tCampanhaFIFOVigente);
  // Both ids are bound as the text received, with no conversion or check.
  q.set_param("codigo_empresa", db::Value(codigo_empresa));
  q.set_param("sequencial_produto", db::Value(sequencial_produto));
  return expedicao::opened(q);
}

frame::ResultList TExpedicao::getItemCampanhaFIFO(const std::string& sequencial_item_pedido,
                                                  const std::string& id_campanha_fifo,
                                                  const std::string& numero_caixa) {
  // The item is read first because the campaign query needs its order, product and company, which
  // the terminal does not send.
  frame::Query& item = query(expedicao::qItemPedidoCampanha);
  item.set_param("sequencial_item_pedido", db::Value(sequencial_item_pedido));
  item.open();
  frame::Query& q = query(expedicao::tItemCampanhaFIFO);
  q.set_param("SEQUENCIAL_ITEM_PEDIDO", db::Value(sequencial_item_pedido));
  // The order is used only in the count subquery, which adds one to QUANTIDADE_CAIXAS when this
  // item of this order already carries a campaign.
  q.set_param("SEQUENCIAL_PEDIDO", item.value("SEQUENCIAL_PEDIDO"));
  q.set_param("SEQUENCIAL_PRODUTO", item.value("SEQUENCIAL_PRODUTO"));
  q.set_param("CODIGO_EMPRESA", item.value("CODIGO_EMPRESA"));
  // The campaign and the box number are bound as text. The box filter sits outside the window
  // count, so the count covers every eligible box of the product while at most the scanned box's
  // row comes back. No row means the box is not eligible for the campaign.
  q.set_param("ID_CAMPANHA_FIFO", db::Value(id_campanha_fifo));
  q.set_param("NUMERO_CAIXA", db::Value(numero_caixa));
  return expedicao::opened(q);
}

// Returns normally only when no block is found; each block ends in a Conflict error. The steps run
// in this order: the lot by id, the package verdict, then any blocked-label record in the lot's
// company, then its history for the message.
void TExpedicao::validarBloqueioProducao(const std::string& codigo_empresa,
                                         const std::string& id_lote_entrada) {
  const db::Value lote = expedicao::numero_texto(id_lote_entrada, context().settings.regional);
  frame::Query& l = query(expedicao::tLoteEntrada);
  l.set_param("ID_LOTE_ENTRADA", lote);
  l.set_param("ID_ITEM_RECEPCAO_PRODUTO", db::Value(0));
  l.open();
  // The business system's own verdict first: a chamber not for sale, or the
  // product's release time.
  frame::Query& f = query(expedicao::qBloqueioProducao);
  f.set_param("P_CODIGO_EMPRESA", db::Value(codigo_empresa));
  // The material and box number come from the lot's row, not from the terminal. The caller's
  // company code is used only for this package call.
  f.set_param("P_CODIGO_MATERIAL", l.value("CODIGO_MATERIAL"));
  f.set_param("P_NUMERO_CAIXA", l.value("NUMERO_CAIXA"));
  f.open();
  // Any code other than 1 or 2 goes on to the block-record check below.
  const int bloqueio = expedicao::inteiro_de(f.value("BLOQUEIO"));
  if (bloqueio == 1)
    throw frame::Error(
        "Esta etiqueta não pode ser expedida, pois está endereçada em uma câmara marcada como "
        "\"Não disponível para venda\". Verifique Cadastro de Camara!",
        frame::ErrorKind::Conflict);
  if (bloqueio == 2)
    throw frame::Error(
        "Esta etiqueta não pode ser expedida, pois não atingiu o tempo de liberação para venda "
        "(Bloqueio Produção). Verifique o cadastro de produtos, aba Informações "
        "Complementares/Produção!",
        frame::ErrorKind::Conflict);
  // The block record is looked for in the lot's own company.
  frame::Query& b = query(expedicao::tLoteEntradaBloqueioProducao);
  b.set_param("CODIGO_EMPRESA", l.value("CODIGO_EMPRESA"));
  b.set_param("NUMERO_CAIXA", l.value("NUMERO_CAIXA"));
  b.open();
  // No blocked, live label of the box in that company, so nothing blocks shipping.
  if (b.empty()) return;
  frame::Query& h = query(expedicao::tHistoricoBloqueioLoteEntrada);
  // The history is read for the first blocked label found. When several labels of the same box are
  // blocked, only that one's history is used.
  h.set_param("ID_LOTE_ENTRADA", b.value("ID_LOTE_ENTRADA"));
  h.open();
  // A blocked label with no history row still blocks, with a generic message.
  if (h.empty())
    throw frame::Error(
        "Operação não permitida! Esse produto foi bloqueado pelo processo de Bloqueio Produção! "
        "Verifique!",
        frame::ErrorKind::Conflict);
  // The message of the first history row is raised. The pallet-worded text is not used here.
  throw frame::Error(db::text_or_empty(h.value("MENSAGEM_ERRO")), frame::ErrorKind::Conflict);
}

// Reads the order item's market destination into an exportacao::Destino and passes it to
// exportacao::validar, together with the plant's EU flag, the lot id and a variant; validar does
// the checking. This method adds no rule of its own.
void TExpedicao::validarExigenciaExportacaoQuartos(const std::string& codigo_empresa,
                                                   const std::string& id_lote_entrada,
                                                   const std::string& id_destino_abate) {
  db::Connection& db = connection_.get();
  // The plant's EU enablement is read for the terminal's company, not from the lot.
  const bool planta_ue = exportacao::habilitado_ue(db, codigo_empresa);
  frame::Query& q = query(expedicao::tVerificaDestinoExpedicao);
  // The destination id is bound as the text received, without conversion.
  q.set_param("id_destino_abate", db::Value(id_destino_abate));
  q.open();
  exportacao::Destino d;
  // The query already turns unset limits into 0. DATA_ABATE, IMPRIME_ETIQUETA, LAYOUT and
  // LAYOUT_ATIVO are selected but not copied into the Destino.
  d.id_destino_abate = static_cast<std::int64_t>(db::number_or_zero(q.value("ID_DESTINO_ABATE")));
  d.sigla = db::text_or_empty(q.value("SIGLA"));
  d.descricao = db::text_or_empty(q.value("DESCRICAO"));
  // Flags and codes go through inteiro_de and are truncated. Limits such as months and pH stay as
  // doubles through number_or_zero, so a pH limit of 5.8 keeps its fraction instead of becoming 5.
  d.ph = expedicao::inteiro_de(q.value("PH"));
  d.tempo_maturacao = expedicao::inteiro_de(q.value("TEMPO_MATURACAO"));
  d.classificado_abate = expedicao::inteiro_de(q.value("CLASSIFICADO_ABATE"));
  d.exigencia_cronologia = expedicao::inteiro_de(q.value("EXIGENCIA_CRONOLOGIA"));
  d.qtde_tempo_maturacao = db::number_or_zero(q.value("QTDE_TEMPO_MATURACAO"));
  // The query maps the trace model letters S, B and N to 3, 2 and 1, and any other or unset value
  // to 0.
  d.modelo_rastreabilidade = expedicao::inteiro_de(q.value("MODELO_RASTREABILIDADE"));
  d.mes_minimo_cronologia = db::number_or_zero(q.value("MES_MININO_CRONOLOGIA"));
  d.mes_maximo_cronologia = db::number_or_zero(q.value("MES_MAXIMO_CRONOLOGIA"));
  d.minimo_ph_maturado = db::number_or_zero(q.value("MINIMO_PH_MATURADO"));
  // LIMITE_PH_MATURADO and LIMITE_PH fill the maximum fields; the minimum fields take the MINIMO_
  // columns.
  d.maximo_ph_maturado = db::number_or_zero(q.value("LIMITE_PH_MATURADO"));
  d.minimo_ph = db::number_or_zero(q.value("MINIMO_PH"));
  d.maximo_ph = db::number_or_zero(q.value("LIMITE_PH"));
  exportacao::Variante v;
  // The origin destination is the id text exactly as the terminal sent it.
  v.destino_procedencia = id_destino_abate;
  v.chile_como_sigla = true;
  // The lot id is passed as text, and the regional settings go along so validar can read numbers
  // in the terminal's format.
  exportacao::validar(db, d, planta_ue, id_lote_entrada, v, context().settings.regional);
}

}  // namespace services
