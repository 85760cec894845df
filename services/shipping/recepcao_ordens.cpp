// TExpedicao: the receiving orders waiting at the dock, their running
// summaries, what a label stands for in an order, and closing, undoing a
// close and reversing one read.
#include <cctype>

#include "frame/error.h"
#include "frame/identifier_value.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace {

using db::Value;
using expedicao::opened;
using expedicao::text_of;

// Pastes the given column expression into a DECODE that maps each one-letter receiving type (E, D,
// M, X, C, R, N, A) to its description. Any other code, null included, falls to the last, unpaired
// description. Both the order list and the receiving plan expand it, so a type reads the same in
// each. The argument must be a string literal, because it is joined by literal concatenation.
#define DESCRICAO_TIPO_RECEPCAO(col)                                                      \
  "DECODE(" col                                                                           \
  ", 'E', 'Transferência de Produtos', 'D', 'Devolução', 'M',"                         \
  " 'Entrada de Materiais', 'X', 'Transferência Triangular', 'C', 'Compra de Produtos'," \
  " 'R', 'Produto Rastreado', 'N', 'Devolução de Nota Cancelada', 'A',"                 \
  " 'Retorno de Armazenagem', 'Insumos Rastreados')"

// Orders on the dock: released, dated up to now, of suppliers that receive
// at the dock; the conditions every list shares.
#define ORDEM_NA_DOCA                             \
  "   AND NVL(r.LIBERADA_RECEPCAO, 0) = 1\n"      \
  "   AND r.DATA_RECEPCAO <= SYSDATE\n"           \
  "   AND f.CODIGO_ENTIDADE(+) = r.ID_ENTIDADE\n" \
  "   AND nvl(f.forma_recepcao_prod_mat,0) <> 4\n"

// True when the order has at least one item whose product is flagged for label updating at
// receiving (UTILIZA_ATUALIZACAO_ETQ_RECP = 1). It refers to the outer alias r, so it only works
// pasted into a query where r is recepcao_produto. Unlike qEtiquetaIncompleta, it does not look at
// the item's INCOMPLETA flag. An order therefore counts as waiting as soon as any such product is
// received, even if every label is already complete.
#define ETIQUETA_A_COMPLETAR                                                         \
  "EXISTS (SELECT 1 FROM zenda_ven.item_recepcao_produto ie, zenda_ven.produto pe\n" \
  "         WHERE ie.ID_RECEPCAO_PRODUTO = r.ID_RECEPCAO_PRODUTO\n"                  \
  "           AND pe.SEQUENCIAL_PRODUTO = ie.SEQUENCIAL_PRODUTO\n"                   \
  "           AND pe.UTILIZA_ATUALIZACAO_ETQ_RECP = 1)"

// Lists the dock orders of one company. TIPO_RECEPCAO 'T' takes every type. SITUACAO 'A' takes
// orders not closed, 'E' closed orders whose process has no end date, and 'T' all. A nonzero
// FILTRA_CAIXAS_INCOMPLETAS keeps only open orders with a flagged-label product. Every join except
// the order itself is outer, and the supplier test uses NVL, so an order with no supplier row
// still passes. The scheduled item row rip overrides the date. An order with scheduled items on
// two dates therefore appears twice, once per distinct date, sorted newest date first, then by
// order id.
const frame::QueryDef& tOrdemRecebimento = expedicao::queries().add({
    .name = "tOrdemRecebimento",
    .sql =
        "SELECT tmp.*\n"
        "  FROM (SELECT DISTINCT r.ID_RECEPCAO_PRODUTO, r.CODIGO_EMPRESA,\n"
        "               nvl(rip.data_recepcao, r.data_recepcao) DATA_RECEPCAO, r.TIPO_RECEPCAO,\n"
        "               r.ID_ENTIDADE, r.FORMA_ENTRADA, r.ID_DESTINO_RECEPCAO_PRODUTO,\n"
        "               r.TIPO_DOCUMENTO, r.NUMERO_ROMANEIO, r.SERIE, r.NUMERO_NOTA_ENTRADA,\n"
        "               r.ANO_ORDEM_COMPRA, r.NUMERO_ORDEM_COMPRA, r.ID_ORDEM_VENDA, "
        "r.ID_PESAGEM,\n"
        "               r.CODIGO_MOTIVO_DEVOLUCAO_VENDA, r.SEQUENCIAL_PEDIDO,\n"
        "               r.SEQUENCIAL_PEDIDO_EXPORT_LOCAL, r.SEQUENCIAL_PEDIDO_EXPORTACAO,\n"
        "               r.SEQUENCIAL_PEDIDO_VENDA, r.SEQUENCIAL_NOTA_ENTRADA, "
        "r.DATA_ENCERRAMENTO,\n"
        "               r.USUARIO_ENCERRAMENTO, r.DATA_DESFAZ_ENCERRAMENTO,\n"
        "               r.USUARIO_DESFAZ_ENCERRAMENTO, r.CODIGO_ALMOXARIFADO,\n"
        "               r.SEQUENCIAL_TRANSPORTADORA, r.PLACA_VEICULO, r.USUARIO_INICIO, "
        "r.HORA_INICIO,\n"
        "               r.IMPRESSO, r.OBSERVACAO, r.SEQUENCIAL_NOTA_SAIDA, r.ID_PECUARISTA,\n"
        "               r.ID_DESTINO_ABATE, r.CERTIFICADO_SANITARIO, "
        "r.ID_CATEGORIA_RECEPCAO_PRODUTO,\n"
        "               r.DATA_FIM_PROCESSO,\n"
        "               " DESCRICAO_TIPO_RECEPCAO(
            "r.TIPO_RECEPCAO") " DESCRICAO_TIPO_RECEPCAO,\n"
                               "               DECODE(r.FORMA_ENTRADA, 'L', 'Leitor', 'B', "
                               "'Balança', 'M', 'Manual',"
                               " 'P', 'Peso Padrão', 'A', 'Arquivo') DESCRICAO_FORMA_ENTRADA,\n"
                               "               e.CODIGO_ENTIDADE, e.NOME, d.CODIGO_DESTINO,\n"
                               "               d.DESCRICAO DESCRICAO_DESTINO_RECEPCAO,\n"
                               "               m.DESCRICAO DESCRICAO_MOTIVO_DEVOLUCAO, a.NOME "
                               "DESCRICAO_ALMOXARIFADO,\n"
                               "               c.CODIGO_CATEGORIA, c.DESCRICAO "
                               "DESCRICAO_CATEGORIA,\n"
                               "               da.DESCRICAO DESCRICAO_PROCEDENCIA, t.RAZAO_SOCIAL "
                               "RAZAO_SOCIAL_TRANSPORTADORA,\n"
                               "               pd.NUMERO_PEDIDO, ns.SERIE SERIE_NOTA_SAIDA, "
                               "ns.NUMERO_NOTA_SAIDA NOTA_SAIDA,\n"
                               "               f.UTILIZA_RASTREABILIDADE_ABATE, f.SIF,\n"
                               "               nvl(rip.data_recepcao, r.data_recepcao) || ' - ' "
                               "||   r.id_recepcao_produto DESCRICAO_RECEPCAO,\n"
                               "               'Recepção ' || nvl(rip.data_recepcao, "
                               "r.data_recepcao) DESCRICAO_DATA,\n"
                               "               pm.ATIVA_CONTROLE_LOG_ETIQUETA,\n"
                               "               NVL(r.PALETIZAR, 0) PALETIZAR, r.TIPO_PALLET, "
                               "r.ID_MODELO_PALLET,\n"
                               "               f.FORMA_RECEPCAO_PROD_MAT, "
                               "f.ID_LAYOUT_ETIQUETA_TERCEIROS, lt.LEITURAS,\n"
                               "               f.CODIGO_FORNECEDOR,\n"
                               "               DECODE(f.UTILIZA_RASTREABILIDADE_ABATE, 1, "
                               "r.TIPO_RASTREABILIDADE, '')"
                               " TIPO_RASTREABILIDADE\n"
                               "          FROM zenda_ven.recepcao_produto r, "
                               "zenda_ven.recepcao_item_programado rip,\n"
                               "               zenda_mat.fornecedor f, zenda_ven.entidade e,\n"
                               "               zenda_ven.destino_recepcao_produto d, "
                               "zenda_ven.motivo_devolucao_venda m,\n"
                               "               zenda_mat.almoxarifado a, "
                               "zenda_ven.categoria_recepcao_produto c,\n"
                               "               zenda_pec.destino_abate da, "
                               "zenda_mat.transportadora t, zenda_ven.pedido pd,\n"
                               "               zenda_mat.nota_saida ns, zenda_ven.parametros pm,\n"
                               "               zenda_ven.layout_etiqueta_terceiros lt\n"
                               "         WHERE r.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                               "           AND (:TIPO_RECEPCAO = 'T' OR r.TIPO_RECEPCAO = "
                               ":TIPO_RECEPCAO)\n"
                               "           AND ((:SITUACAO = 'A' AND r.DATA_ENCERRAMENTO IS NULL)\n"
                               "             OR (:SITUACAO = 'E' AND r.DATA_ENCERRAMENTO IS NOT "
                               "NULL"
                               " AND r.DATA_FIM_PROCESSO IS NULL)\n"
                               "             OR :SITUACAO = 'T')\n"
                               "           AND (:FILTRA_CAIXAS_INCOMPLETAS = 0 OR "
                               "(r.DATA_ENCERRAMENTO IS NULL AND " ETIQUETA_A_COMPLETAR
                               "))\n" ORDEM_NA_DOCA
                               "           AND rip.ID_RECEPCAO_PRODUTO(+) = r.ID_RECEPCAO_PRODUTO\n"
                               "           AND e.CODIGO_ENTIDADE(+) = r.ID_ENTIDADE\n"
                               "           AND d.ID_DESTINO_RECEPCAO_PRODUTO(+) = "
                               "r.ID_DESTINO_RECEPCAO_PRODUTO\n"
                               "           AND m.CODIGO_MOTIVO_DEVOLUCAO_VENDA(+) = "
                               "r.CODIGO_MOTIVO_DEVOLUCAO_VENDA\n"
                               "           AND a.CODIGO_ALMOXARIFADO(+) = r.CODIGO_ALMOXARIFADO\n"
                               "           AND c.ID_CATEGORIA_RECEPCAO_PRODUTO(+) = "
                               "r.ID_CATEGORIA_RECEPCAO_PRODUTO\n"
                               "           AND da.ID_DESTINO_ABATE(+) = r.ID_DESTINO_ABATE\n"
                               "           AND t.SEQUENCIAL_TRANSPORTADORA(+) = "
                               "r.SEQUENCIAL_TRANSPORTADORA\n"
                               "           AND pd.SEQUENCIAL_PEDIDO(+) = r.SEQUENCIAL_PEDIDO\n"
                               "           AND ns.SEQUENCIAL_NOTA_SAIDA(+) = "
                               "r.SEQUENCIAL_NOTA_SAIDA\n"
                               "           AND pm.CODIGO_EMPRESA(+) = r.CODIGO_EMPRESA\n"
                               "           AND lt.ID_LAYOUT_ETIQUETA_TERCEIROS(+) = "
                               "f.ID_LAYOUT_ETIQUETA_TERCEIROS) tmp\n"
                               " ORDER BY tmp.DATA_RECEPCAO DESC, tmp.ID_RECEPCAO_PRODUTO",
});

// Orders per receiving type, then those waiting for their labels to be
// completed (pseudo-type "Q").
const frame::QueryDef& qPlanoRecebimento = expedicao::queries().add({
    .name = "qPlanoRecebimento",
    .sql =
        "SELECT g.TIPO_RECEPCAO, g.DESCRICAO_TIPO_RECEPCAO, g.QUANTIDADE FROM (\n"
        "SELECT x.PARTE, x.TIPO_RECEPCAO, x.DESCRICAO_TIPO_RECEPCAO, COUNT(1) QUANTIDADE\n"
        "  FROM (SELECT DISTINCT 1 PARTE, r.ID_RECEPCAO_PRODUTO, r.TIPO_RECEPCAO,\n"
        "               " DESCRICAO_TIPO_RECEPCAO(
            "r.TIPO_RECEPCAO") " DESCRICAO_TIPO_RECEPCAO,\n"
                               "               r.DATA_RECEPCAO\n"
                               "          FROM zenda_ven.recepcao_produto r, zenda_mat.fornecedor "
                               "f\n"
                               "         WHERE r.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                               "           AND ((:SITUACAO = 'A' AND r.DATA_ENCERRAMENTO IS NULL)\n"
                               "             OR (:SITUACAO = 'E' AND r.DATA_ENCERRAMENTO IS NOT "
                               "NULL"
                               " AND r.DATA_FIM_PROCESSO IS NULL))\n" ORDEM_NA_DOCA
                               "        UNION\n"
                               "        SELECT DISTINCT 2, r.ID_RECEPCAO_PRODUTO, 'Q', 'Aguardando "
                               "Atualizar Etiquetas',\n"
                               "               r.DATA_RECEPCAO\n"
                               "          FROM zenda_ven.recepcao_produto r, zenda_mat.fornecedor "
                               "f\n"
                               "         WHERE r.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                               "           AND :SITUACAO <> 'E'\n"
                               "           AND r.DATA_ENCERRAMENTO IS NULL\n"
                               "           AND " ETIQUETA_A_COMPLETAR "\n" ORDEM_NA_DOCA
                               "       ) x\n"
                               " GROUP BY x.PARTE, x.TIPO_RECEPCAO, x.DESCRICAO_TIPO_RECEPCAO) g\n"
                               " ORDER BY g.PARTE, g.DESCRICAO_TIPO_RECEPCAO",
});

#undef DESCRICAO_TIPO_RECEPCAO
#undef ORDEM_NA_DOCA
#undef ETIQUETA_A_COMPLETAR

// Per product: weight, average weight (none over no quantity), volumes (a
// label counts one unless the product is measured in KG) and pieces, with
// the order's totals on every row.
const frame::QueryDef& qResumoRecebimento = expedicao::queries().add({
    .name = "qResumoRecebimento",
    .sql =
        "SELECT g.*, SUM(g.PESO) OVER () PESO_TOTAL, SUM(g.QUANTIDADE) OVER () QUANTIDADE_TOTAL,\n"
        "       SUM(g.PECAS) OVER () PECAS_TOTAL\n"
        "  FROM (SELECT x.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO,\n"
        "               p.CODIGO_UNIDADE_MEDIDA, SUM(x.PESO) PESO,\n"
        "               CASE WHEN SUM(x.QUANTIDADE) = 0 THEN NULL\n"
        "                    ELSE SUM(x.PESO) / SUM(x.QUANTIDADE) END PESO_MEDIO,\n"
        "               SUM(DECODE(p.CODIGO_UNIDADE_MEDIDA, 'KG', x.QUANTIDADE, 1)) QUANTIDADE,\n"
        "               SUM(x.QUANTIDADE) PECAS\n"
        "          FROM (SELECT i.SEQUENCIAL_PRODUTO, i.PESO, i.QUANTIDADE\n"
        "                  FROM zenda_ven.item_recepcao_produto i,"
        " zenda_ven.destino_recepcao_produto d\n"
        "                 WHERE i.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
        "                   AND TRUNC(i.DATA_RECEPCIONADA) = TRUNC(:data_recepcao)\n"
        "                   AND d.ID_DESTINO_RECEPCAO_PRODUTO = i.ID_DESTINO_RECEPCAO_PRODUTO\n"
        "                UNION ALL\n"
        "                SELECT il.SEQUENCIAL_PRODUTO, il.PESO, il.QUANTIDADE\n"
        "                  FROM zenda_ven.item_lote_devolucao il, zenda_ven.lote_devolucao ld\n"
        "                 WHERE ld.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
        "                   AND il.ID_LOTE_DEVOLUCAO = ld.ID_LOTE_DEVOLUCAO) x,\n"
        "               zenda_ven.produto p\n"
        "         WHERE p.SEQUENCIAL_PRODUTO = x.SEQUENCIAL_PRODUTO\n"
        "         GROUP BY x.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO,"
        " p.CODIGO_UNIDADE_MEDIDA) g",
});

// One product of an entry form: the one asked for, or the one last received.
const frame::QueryDef& qResumoRecebimentoProduto = expedicao::queries().add({
    .name = "qResumoRecebimentoProduto",
    .sql =
        "SELECT g.SEQUENCIAL_PRODUTO, g.CODIGO_PRODUTO, g.DESCRICAO_PRODUTO, g.QUANTIDADE, "
        "g.PESO,\n"
        "       g.PESO_MEDIO, g.PECAS,\n"
        "       SUM(DECODE(g.FORMA_MOVIMENTACAO, 'L', g.PECAS, g.QUANTIDADE)) OVER ()"
        " QUANTIDADE_TOTAL,\n"
        "       SUM(g.PESO) OVER () PESO_TOTAL, SUM(g.PECAS) OVER () PECAS_TOTAL,\n"
        "       u.NUMERO_CAIXA ULTIMA_ETIQUETA, u.ID_PALLET ULTIMO_PALLET,\n"
        "       NVL(r.PALETIZAR, 0) PALETIZAR, r.TIPO_PALLET, r.ID_MODELO_PALLET\n"
        "  FROM (SELECT x.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO,\n"
        "               p.FORMA_MOVIMENTACAO, SUM(x.PESO) PESO,\n"
        "               CASE WHEN SUM(x.QUANTIDADE) = 0 THEN NULL\n"
        "                    ELSE SUM(x.PESO) / SUM(x.QUANTIDADE) END PESO_MEDIO,\n"
        "               SUM(DECODE(p.CODIGO_UNIDADE_MEDIDA, 'KG', x.QUANTIDADE, 1)) QUANTIDADE,\n"
        "               SUM(x.QUANTIDADE) PECAS\n"
        "          FROM (SELECT i.SEQUENCIAL_PRODUTO, i.PESO, i.QUANTIDADE\n"
        "                  FROM zenda_ven.item_recepcao_produto i\n"
        "                 WHERE i.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
        "                   AND i.FORMA_ENTRADA = :forma_entrada\n"
        "                   AND TRUNC(i.DATA_RECEPCIONADA) = TRUNC(:data_recepcao)\n"
        "                   AND i.SEQUENCIAL_PRODUTO = DECODE(:sequencial_produto, 0,\n"
        "                       (SELECT u2.SEQUENCIAL_PRODUTO\n"
        "                          FROM zenda_ven.item_recepcao_produto u2\n"
        "                         WHERE u2.ID_ITEM_RECEPCAO_PRODUTO =\n"
        "                               (SELECT MAX(u3.ID_ITEM_RECEPCAO_PRODUTO)\n"
        "                                  FROM zenda_ven.item_recepcao_produto u3\n"
        "                                 WHERE u3.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
        "                                   AND u3.FORMA_ENTRADA = :forma_entrada)),\n"
        "                       :sequencial_produto)\n"
        "                UNION ALL\n"
        "                SELECT il.SEQUENCIAL_PRODUTO, il.PESO, il.QUANTIDADE\n"
        "                  FROM zenda_ven.item_lote_devolucao il, zenda_ven.lote_devolucao ld\n"
        "                 WHERE ld.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
        "                   AND il.ID_LOTE_DEVOLUCAO = ld.ID_LOTE_DEVOLUCAO\n"
        "                   AND il.FORMA_ENTRADA = :forma_entrada) x,\n"
        "               zenda_ven.produto p\n"
        "         WHERE p.SEQUENCIAL_PRODUTO = x.SEQUENCIAL_PRODUTO\n"
        "         GROUP BY x.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO,"
        " p.FORMA_MOVIMENTACAO) g,\n"
        "       zenda_ven.recepcao_produto r,\n"
        "       (SELECT * FROM (SELECT y.NUMERO_CAIXA, y.ID_PALLET FROM (\n"
        "                SELECT i.ID_ITEM_RECEPCAO_PRODUTO ID, i.NUMERO_CAIXA, i.ID_PALLET\n"
        "                  FROM zenda_ven.item_recepcao_produto i\n"
        "                 WHERE i.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
        "                   AND i.FORMA_ENTRADA = :forma_entrada\n"
        "                UNION ALL\n"
        "                SELECT il.ID_ITEM_LOTE_DEVOLUCAO, il.NUMERO_CAIXA, il.ID_PALLET\n"
        "                  FROM zenda_ven.item_lote_devolucao il, zenda_ven.lote_devolucao ld\n"
        "                 WHERE ld.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
        "                   AND il.ID_LOTE_DEVOLUCAO = ld.ID_LOTE_DEVOLUCAO\n"
        "                   AND il.FORMA_ENTRADA = :forma_entrada) y\n"
        "                ORDER BY y.ID DESC) WHERE ROWNUM = 1) u\n"
        " WHERE r.ID_RECEPCAO_PRODUTO = :id_recepcao_produto",
});

// Looks a label up both as a box number in the entry lots (TIPO 'E') and as a pallet id (TIPO
// 'P'). Both branches can match the same text, and the highest id comes first. A pallet's weight
// sums only its boxes that are not cancelled, not shipped and not tied to an order item lot. It is
// null when there are none. A pallet row carries no product code or description.
const frame::QueryDef& tUltimaEtiqueta = expedicao::queries().add({
    .name = "tUltimaEtiqueta",
    .sql =
        "SELECT * FROM (\n"
        "SELECT 'E' TIPO, l.ID_LOTE_ENTRADA ID_ETIQUETA, l.NUMERO_CAIXA NUMERO_ETIQUETA,\n"
        "       p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO, l.DATA_PRODUCAO DATA_ETIQUETA,\n"
        "       l.PESO PESO_ETIQUETA\n"
        "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto p\n"
        " WHERE l.NUMERO_CAIXA = :NUMERO_ETIQUETA\n"
        "   AND p.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO\n"
        "UNION ALL\n"
        "SELECT 'P', pl.ID_PALLET, TO_CHAR(pl.ID_PALLET), NULL, NULL, pl.DATA_ALOCACAO,\n"
        "       (SELECT SUM(l.PESO) FROM zenda_pcp.lote_entrada l\n"
        "         WHERE l.ID_PALLET = pl.ID_PALLET AND NVL(l.CANCELADO, 0) = 0\n"
        "           AND NVL(l.EXPEDIDO, 0) = 0 AND l.ID_ITEM_PEDIDO_LOTE IS NULL)\n"
        "  FROM zenda_pcp.pallet pl\n"
        " WHERE pl.ID_PALLET = ZENDA.SO_NUMERO(:NUMERO_ETIQUETA)\n"
        ") e ORDER BY e.ID_ETIQUETA DESC",
});

// The items a label stands for in an order: a box ("T"), a pallet ("P") or
// a grouped-lot label of a production order ("OP") or receiving order ("RP").
const frame::QueryDef& tEstornoRecepcao = expedicao::queries().add({
    .name = "tEstornoRecepcao",
    .sql = "SELECT e.* FROM (\n"
           "SELECT i.ID_ITEM_RECEPCAO_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO,\n"
           "       i.NUMERO_CAIXA, i.PESO, i.DATA_PRODUCAO, 'T' TIPO, i.QUANTIDADE,\n"
           "       SUM(i.PESO) OVER () TOTAL_PESO_ETIQUETA, COUNT(1) OVER () TOTAL_QTDE_ETIQUETA,\n"
           "       i.ID_PALLET, i.NUMERO_CAIXA NUMERO_ETIQUETA,\n"
           "       TO_CHAR(MAX(i.DATA_PRODUCAO) OVER (), 'DD/MM/YYYY') DATA_ETIQUETA,\n"
           "       NVL(r.PALETIZAR, 0) PALETIZAR, r.TIPO_PALLET, r.ID_MODELO_PALLET, "
           "p.FORMA_MOVIMENTACAO\n"
           "  FROM zenda_ven.item_recepcao_produto i, zenda_ven.recepcao_produto r,\n"
           "       zenda_ven.produto p\n"
           " WHERE :TIPO = 'T'\n"
           "   AND i.NUMERO_CAIXA = :ID_CHAVE\n"
           "   AND i.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
           "   AND r.ID_RECEPCAO_PRODUTO = i.ID_RECEPCAO_PRODUTO\n"
           "   AND p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
           "UNION ALL\n"
           "SELECT il.ID_ITEM_LOTE_DEVOLUCAO, p.CODIGO_PRODUTO, p.DESCRICAO, il.NUMERO_CAIXA, "
           "il.PESO,\n"
           "       il.DATA_PRODUCAO, 'T', il.QUANTIDADE, SUM(il.PESO) OVER (), COUNT(1) OVER (),\n"
           "       il.ID_PALLET, il.NUMERO_CAIXA,\n"
           "       TO_CHAR(MAX(il.DATA_PRODUCAO) OVER (), 'DD/MM/YYYY'),\n"
           "       NVL(r.PALETIZAR, 0), r.TIPO_PALLET, r.ID_MODELO_PALLET, p.FORMA_MOVIMENTACAO\n"
           "  FROM zenda_ven.item_lote_devolucao il, zenda_ven.lote_devolucao ld,\n"
           "       zenda_pcp.lote_entrada l, zenda_ven.recepcao_produto r, zenda_ven.produto p\n"
           " WHERE :TIPO = 'T'\n"
           "   AND ld.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
           "   AND il.ID_LOTE_DEVOLUCAO = ld.ID_LOTE_DEVOLUCAO\n"
           "   AND l.ID_ITEM_LOTE_DEVOLUCAO = il.ID_ITEM_LOTE_DEVOLUCAO\n"
           "   AND l.NUMERO_CAIXA = :ID_CHAVE\n"
           "   AND r.ID_RECEPCAO_PRODUTO = ld.ID_RECEPCAO_PRODUTO\n"
           "   AND p.SEQUENCIAL_PRODUTO = il.SEQUENCIAL_PRODUTO\n"
           "UNION ALL\n"
           "SELECT i.ID_ITEM_RECEPCAO_PRODUTO, pr.CODIGO_PRODUTO, pr.DESCRICAO, i.NUMERO_CAIXA, "
           "i.PESO,\n"
           "       i.DATA_PRODUCAO, 'P', i.QUANTIDADE, SUM(i.PESO) OVER (), COUNT(1) OVER (),\n"
           "       i.ID_PALLET, TO_CHAR(i.ID_PALLET),\n"
           "       TO_CHAR(DECODE(PR.FORMA_MOVIMENTACAO, 'L', SUM(I.QUANTIDADE) OVER(), COUNT(1)"
           " OVER())) || '/' || TO_CHAR(MAX(PL.QUANTIDADE_PADRAO) OVER()),\n"
           "       NVL(r.PALETIZAR, 0), r.TIPO_PALLET, r.ID_MODELO_PALLET, pr.FORMA_MOVIMENTACAO\n"
           "  FROM zenda_ven.item_recepcao_produto i, zenda_ven.recepcao_produto r,\n"
           "       zenda_ven.produto pr, zenda_pcp.pallet pl\n"
           " WHERE :TIPO = 'P'\n"
           "   AND i.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
           "   AND i.ID_PALLET = ZENDA.SO_NUMERO(:ID_CHAVE)\n"
           "   AND r.ID_RECEPCAO_PRODUTO = i.ID_RECEPCAO_PRODUTO\n"
           "   AND pr.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
           "   AND pl.ID_PALLET(+) = i.ID_PALLET\n"
           "UNION ALL\n"
           "SELECT i.ID_ITEM_RECEPCAO_PRODUTO, p.CODIGO_PRODUTO,\n"
           "       p.DESCRICAO || ' (' || TO_CHAR(SUM(l.PESO) OVER (), 'fm999,990.0') || ' KG)',\n"
           "       l.NUMERO_CAIXA, l.PESO, l.DATA_PRODUCAO, :TIPO, l.QUANTIDADE,\n"
           "       SUM(l.PESO) OVER (), COUNT(1) OVER (), l.ID_PALLET, :ID_CHAVE,\n"
           "       TO_CHAR(NVL(l.DATA_ETIQUETA, l.DATA_PRODUCAO), 'DD/MM/YYYY HH24:MI:SS'),\n"
           "       NVL(r.PALETIZAR, 0), r.TIPO_PALLET, r.ID_MODELO_PALLET, p.FORMA_MOVIMENTACAO\n"
           "  FROM zenda_pcp.lote_entrada l, zenda_ven.item_recepcao_produto i,\n"
           "       zenda_ven.recepcao_produto r, zenda_ven.produto p\n"
           " WHERE :TIPO IN ('OP', 'RP')\n"
           "   AND i.ID_ITEM_RECEPCAO_PRODUTO = l.ID_ITEM_RECEPCAO_PRODUTO\n"
           "   AND ((:TIPO = 'OP' AND l.ID_TABELA_PCP = :ID_CHAVE\n"
           "         AND i.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO)\n"
           "     OR (:TIPO = 'RP' AND i.ID_RECEPCAO_PRODUTO = :ID_CHAVE))\n"
           "   AND r.ID_RECEPCAO_PRODUTO = i.ID_RECEPCAO_PRODUTO\n"
           "   AND p.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO\n"
           "   AND p.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
           "   AND l.ID_ITEM_PEDIDO_LOTE IS NULL\n"
           "   AND NVL(l.CANCELADO, 0) = 0\n"
           "   AND NOT EXISTS (SELECT 1 FROM zenda_pec.pesagem_desossa pd\n"
           "                    WHERE pd.ID_LOTE_ENTRADA = l.ID_LOTE_ENTRADA)\n"
           ") e ORDER BY e.NUMERO_CAIXA",
});

// Counts the order's receiving-history rows not yet justified. The count is only meaningful after
// the history has been regenerated by kHistoricoRecepcao.
const frame::QueryDef& qHistoricoPendente = expedicao::queries().add({
    .name = "qHistoricoPendente",
    .sql = "SELECT COUNT(1) QTDE FROM ZENDA_VEN.HISTORICO_RECEPCAO_PRODUTO\n"
           " WHERE ID_RECEPCAO_PRODUTO = :id_recepcao_produto AND JUSTIFICADO = 0",
});

// Returns a row for each item of the order that is still marked incomplete and whose product uses
// label updating at receiving. The caller only tests whether the result is empty.
const frame::QueryDef& qEtiquetaIncompleta = expedicao::queries().add({
    .name = "qEtiquetaIncompleta",
    .sql = "SELECT 1 FROM zenda_ven.item_recepcao_produto i, zenda_ven.produto p\n"
           " WHERE i.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
           "   AND p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
           "   AND p.UTILIZA_ATUALIZACAO_ETQ_RECP = 1\n"
           "   AND i.INCOMPLETA = 1",
});

// Finds the entry note the order points to by its number, series and the supplier of the order's
// entity. The outer join on the note parameters still returns the note when its company has no
// parameter row. The caller reads only the first row.
const frame::QueryDef& qNotaEntradaRecepcao = expedicao::queries().add({
    .name = "qNotaEntradaRecepcao",
    .sql = "SELECT n.SITUACAO, np.RECEPCAO_FISICA\n"
           "  FROM zenda_ven.recepcao_produto r, zenda_mat.fornecedor f,\n"
           "       zenda_mat.nota_entrada n, zenda_mat.nota_entrada_parametros np\n"
           " WHERE r.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
           "   AND f.CODIGO_ENTIDADE = r.ID_ENTIDADE\n"
           "   AND n.NUMERO_NOTA_ENTRADA = r.NUMERO_NOTA_ENTRADA\n"
           "   AND n.SERIE = r.SERIE\n"
           "   AND n.CODIGO_FORNECEDOR = f.CODIGO_FORNECEDOR\n"
           "   AND np.CODIGO_EMPRESA(+) = n.CODIGO_EMPRESA",
});

// Exactly one branch can return rows. TIPO 'D' reads the item as a returned-lot item, and any
// other type reads it as a receiving item. Both give the owning order's close date, release flag
// and company.
const frame::QueryDef& qEstadoItemRecepcao = expedicao::queries().add({
    .name = "qEstadoItemRecepcao",
    .sql = "SELECT r.DATA_ENCERRAMENTO, r.LIBERADA_RECEPCAO, r.CODIGO_EMPRESA\n"
           "  FROM zenda_ven.item_recepcao_produto i, zenda_ven.recepcao_produto r\n"
           " WHERE :TIPO <> 'D' AND i.ID_ITEM_RECEPCAO_PRODUTO = :id_item\n"
           "   AND r.ID_RECEPCAO_PRODUTO = i.ID_RECEPCAO_PRODUTO\n"
           "UNION ALL\n"
           "SELECT r.DATA_ENCERRAMENTO, r.LIBERADA_RECEPCAO, r.CODIGO_EMPRESA\n"
           "  FROM zenda_ven.item_lote_devolucao il, zenda_ven.lote_devolucao ld,\n"
           "       zenda_ven.recepcao_produto r\n"
           " WHERE :TIPO = 'D' AND il.ID_ITEM_LOTE_DEVOLUCAO = :id_item\n"
           "   AND ld.ID_LOTE_DEVOLUCAO = il.ID_LOTE_DEVOLUCAO\n"
           "   AND r.ID_RECEPCAO_PRODUTO = ld.ID_RECEPCAO_PRODUTO",
});

// The PL/SQL block regenerates the order's receiving history and then issues COMMIT. That commit
// also makes permanent any change already pending on the same connection.
const char* const kHistoricoRecepcao =
    " BEGIN /*PRG #314*/ "
    "   zenda_ven.pkg_historico_recepcao_produto.gera_historico_recepcao(:id_recepcao_produto); "
    "   COMMIT; "
    " END; ";

// Undoes the consumption of the given item. The block has no COMMIT of its own, so it belongs to
// whatever transaction the caller has open.
const char* const kEstornaConsumo =
    " begin "
    "   zenda_pcp.pkg_lote_entrada.ESTORNA_CONSUMO_OORDEM_CARGMTO( :id_item_recepcao_produto ); "
    " end; ";

// Strips spaces, not tabs or other whitespace, from both ends of the value's text. For example, a
// close date read as "  " becomes "" and counts as no close at all.
std::string trimmed_text(const Value& v) {
  std::string s = text_of(v);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// The label history is rebuilt (and committed by the database) before the
// pending labels are counted; it stays even when the close is refused.
void check_pending_labels(db::Connection& c, const Value& id) {
  // Runs before the count, because the count reads the history rows that this call writes. Its
  // commit stays even when the check below throws.
  c.execute(kHistoricoRecepcao, {{"id_recepcao_produto", id}});
  const db::ResultSet pending = c.query(qHistoricoPendente.sql, {{"id_recepcao_produto", id}});
  // An empty result, or a count of 0, lets the close or undo proceed. Any positive count refuses
  // it.
  if (!pending.rows.empty() && pending.rows[0][0].as_integer() > 0)
    throw frame::Error(
        "Encerramento não permitido! Existe(m) existe(m) etiqueta(s) pendente(s) de leitura. "
        "Verifique!");
}

// Characters 3 to 11 (or 12 to 20) of a grouped-lot label as a plain integer.
std::string label_integer(const std::string& label, std::size_t from) {
  // A label too short to hold nine characters from the given start yields "0". For example, with
  // start 2 the label needs at least 11 characters, and with start 11 it needs 20.
  if (label.size() < from + 9) return "0";
  const std::string part = label.substr(from, 9);
  std::size_t i = 0;
  // One leading sign is allowed. Any other non-digit among the nine characters turns the whole
  // field into "0".
  if (part[0] == '-' || part[0] == '+') i = 1;
  if (i == part.size()) return "0";
  for (std::size_t k = i; k < part.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(part[k]))) return "0";
  // Parsing and printing back drops leading zeros, so "000001234" becomes "1234" and "-00000012"
  // becomes "-12". The result is compared with numeric columns in tEstornoRecepcao.
  return std::to_string(std::stoll(part));
}

}  // namespace

// Fills the four binds of tOrdemRecebimento and opens it. The query treats a bound 0 for
// FILTRA_CAIXAS_INCOMPLETAS as "do not filter" and any other value as "only open orders with
// flagged-label products".
frame::ResultList TExpedicao::getOrdensRecebimento(const std::string& codigo_empresa,
                                                   const std::string& tipo_recepcao,
                                                   const std::string& situacao,
                                                   double filtra_incompletas) {
  frame::Query& q = query(tOrdemRecebimento);
  // The company code arrives as text and is bound as a decimal parsed under the caller's regional
  // settings, rather than as text.
  q.set_param_text("CODIGO_EMPRESA", codigo_empresa, db::DataType::Decimal,
                   context().settings.regional);
  // 'T' is the query's "every type" value. Any other value must equal a stored TIPO_RECEPCAO.
  q.set_param("TIPO_RECEPCAO", Value(tipo_recepcao));
  q.set_param("SITUACAO", Value(situacao));
  q.set_param("FILTRA_CAIXAS_INCOMPLETAS", frame::identifier_value(filtra_incompletas));
  return opened(q);
}

// Counts dock orders per type. SITUACAO 'A' or 'E' fills the type rows, while any other value, 'T'
// included, gives no type rows, because the plan query has no 'T' case. The waiting-for-labels row
// 'Q' appears for open orders unless SITUACAO is 'E'. For example, three open purchase orders, two
// of them with flagged-label products, under 'A' give ('C', 3) followed by ('Q', 2).
frame::ResultList TExpedicao::getPlanoRecebimento(const std::string& codigo_empresa,
                                                  const std::string& situacao) {
  frame::Query& q = query(qPlanoRecebimento);
  q.set_param_text("CODIGO_EMPRESA", codigo_empresa, db::DataType::Decimal,
                   context().settings.regional);
  q.set_param("SITUACAO", Value(situacao));
  return opened(q);
}

// Binds the order and its date for qResumoRecebimento. Receiving items are taken only from the
// same calendar day as the date, while returned-lot items of the order are taken from any day.
// Receiving items without a matching destination row are left out. For example, two labels of a
// non-KG product with quantities 10 and 12 and weights 20 and 24 give PESO 44, PECAS 22,
// QUANTIDADE 2 and PESO_MEDIO 2.
frame::ResultList TExpedicao::getResumoRecebimento(const std::string& id_recepcao,
                                                   const std::string& data_recepcao) {
  frame::Query& q = query(qResumoRecebimento);
  q.set_param("id_recepcao_produto", Value(id_recepcao));
  // The date text goes through date_text before binding, and the query then compares it by day
  // with TRUNC.
  q.set_param("data_recepcao", Value(date_text(data_recepcao)));
  return opened(q);
}

// Summarises one product for one entry form of the order, with totals over every product row
// returned. The last label and pallet come from the item with the highest id of that entry form.
// If the order has no item of that form, the cross join with that one-row lookup returns nothing.
frame::ResultList TExpedicao::getResumoRecebimentoProduto(const std::string& id_recepcao,
                                                          const std::string& forma_entrada,
                                                          const std::string& data_recepcao,
                                                          const std::string& sequencial_produto) {
  frame::Query& q = query(qResumoRecebimentoProduto);
  q.set_param("id_recepcao_produto", Value(id_recepcao));
  q.set_param("forma_entrada", Value(forma_entrada));
  q.set_param("data_recepcao", Value(date_text(data_recepcao)));
  // An empty product code is sent as 0. The query reads 0 as "use the product of the highest-id
  // item with this entry form".
  q.set_param_text("sequencial_produto", sequencial_produto.empty() ? "0" : sequencial_produto,
                   db::DataType::Decimal, context().settings.regional);
  return opened(q);
}

// Binds the label text unchanged. The query itself decides whether it matches a box number, a
// pallet id or both.
frame::ResultList TExpedicao::GetUltimaEtiqueta(const std::string& etiqueta) {
  frame::Query& q = query(tUltimaEtiqueta);
  q.set_param("NUMERO_ETIQUETA", Value(etiqueta));
  return opened(q);
}

// Lists the items a read label stands for in the given order, so one of them can be reversed.
frame::ResultList TExpedicao::getEstornoRecepcao(double id_recepcao, const std::string& etiqueta,
                                                 const std::string& /*ultima_etiqueta*/) {
  // The label's type is its non-digit characters: a box number is "T".
  std::string tipo;
  // Keeps every non-digit character. For example, "OP000001234000000567" gives "OP" and "P123"
  // gives "P". Letters found anywhere in the label are joined, and a type other than T, P, OP or
  // RP matches no branch of the query, giving an empty list.
  for (char ch : etiqueta)
    if (!std::isdigit(static_cast<unsigned char>(ch))) tipo += ch;
  // A label with only digits is a box number, and its whole text is the key matched against
  // NUMERO_CAIXA.
  if (tipo.empty()) tipo = "T";
  std::string chave = etiqueta, codigo_produto;
  // Grouped-lot labels carry two numbers. Characters 3 to 11 hold the key, a production table id
  // for "OP" or an order id for "RP". Characters 12 to 20 hold the product code. For example,
  // "OP000001234000000567" gives key "1234" and product "567".
  if (tipo == "OP" || tipo == "RP") {
    chave = label_integer(etiqueta, 2);
    codigo_produto = label_integer(etiqueta, 11);
  }
  frame::Query& q = query(tEstornoRecepcao);
  q.set_param("ID_CHAVE", Value(chave));
  // The order id is converted by identifier_value before binding. It limits the T, P and OP
  // branches, while an RP label brings its own order id as the key.
  q.set_param("ID_RECEPCAO_PRODUTO", frame::identifier_value(id_recepcao));
  q.set_param("TIPO", Value(tipo));
  // Only the OP and RP branches compare CODIGO_PRODUTO. For box and pallet labels the code is
  // empty, so an empty Value is bound.
  q.set_param("CODIGO_PRODUTO", codigo_produto.empty() ? Value() : Value(codigo_produto));
  return opened(q);
}

// Closes an order. For document types R and N, the label history is regenerated, committed and
// checked for unjustified rows first. Any type is refused while an item of a flagged-label product
// is still marked incomplete. Only then is the order stamped with the close time and database
// user, and the undo stamp is cleared.
void TExpedicao::setEncerrarRecebimento(double id_recepcao, const std::string& tipo_documento,
                                        frame::CallContext& call) {
  db::Connection& c = connection(call);
  const Value id = frame::identifier_value(id_recepcao);
  // The pending-label check runs before the incomplete-label check. For R and N orders, the
  // history commit therefore happens even when the incomplete-label check then refuses the close.
  if (tipo_documento == "R" || tipo_documento == "N") check_pending_labels(c, id);
  if (!c.query(qEtiquetaIncompleta.sql, {{"id_recepcao_produto", id}}).rows.empty())
    throw frame::Error(
        "Encerramento não permitido! Existem existe(m) etiqueta(s) incompleta(s) para esta "
        "Recepção. Verifique!");
  // Clearing DATA_DESFAZ_ENCERRAMENTO and its user means the order only shows its latest close,
  // never an older undo.
  c.execute(
      "UPDATE zenda_ven.recepcao_produto SET DATA_ENCERRAMENTO = SYSDATE,"
      " USUARIO_ENCERRAMENTO = TRIM(USER), DATA_DESFAZ_ENCERRAMENTO = NULL,"
      " USUARIO_DESFAZ_ENCERRAMENTO = NULL WHERE ID_RECEPCAO_PRODUTO = :id_recepcao_produto",
      {{"id_recepcao_produto", id}});
}

// Reopens a closed order. For type N it is refused when the linked entry note has situation 'F'
// and physical receiving 'O'. R and N orders then pass the same pending-label check as the close.
// The update clears the close stamp and records the undo time and user, the mirror of
// setEncerrarRecebimento.
void TExpedicao::setDesfazerEncerramentoRecebimento(double id_recepcao,
                                                    const std::string& tipo_documento,
                                                    frame::CallContext& call) {
  db::Connection& c = connection(call);
  const Value id = frame::identifier_value(id_recepcao);
  if (tipo_documento == "N") {
    // Only the first matching note is examined. An order with no matching note is not blocked by
    // this check.
    const db::ResultSet nota = c.query(qNotaEntradaRecepcao.sql, {{"id_recepcao_produto", id}});
    if (!nota.rows.empty() && text_of(nota.rows[0][0]) == "F" && text_of(nota.rows[0][1]) == "O")
      throw frame::Error(
          "Não é possível desfazer o Encerramento, pois a Nota de Entrada já esta Fechada!");
  }
  // As in the close, this regenerates and commits the label history even when the order turns out
  // to have pending rows and is refused.
  if (tipo_documento == "R" || tipo_documento == "N") check_pending_labels(c, id);
  c.execute(
      "UPDATE zenda_ven.recepcao_produto SET DATA_ENCERRAMENTO = null, USUARIO_ENCERRAMENTO = null,"
      " DATA_DESFAZ_ENCERRAMENTO = SYSDATE, USUARIO_DESFAZ_ENCERRAMENTO = TRIM(USER)"
      " WHERE ID_RECEPCAO_PRODUTO = :id_recepcao_produto",
      {{"id_recepcao_produto", id}});
}

// The undone consumption and the delete stand or fall together, under the
// company of the order the item belongs to.
void TExpedicao::setEstornarRecebimento(const std::string& tipo_recepcao, double codigo_empresa,
                                        double id_item, frame::CallContext& call) {
  // Reverses one read item, either a receiving item or, for type 'D', a returned-lot item. The
  // owning order is checked first, and then the consumption reversal, the company setting and the
  // delete run as a single transaction.
  db::Connection& c = connection(call);
  const Value item = frame::identifier_value(id_item);
  // This is the fallback company. It is replaced below by the owning order's company whenever the
  // lookup finds one.
  Value empresa = frame::identifier_value(codigo_empresa);
  const db::ResultSet estado =
      c.query(qEstadoItemRecepcao.sql, {{"TIPO", Value(tipo_recepcao)}, {"id_item", item}});
  // If the item is not found, no release or close check runs, and the reversal proceeds under the
  // company passed in.
  if (!estado.rows.empty()) {
    const auto& row = estado.rows[0];
    // Only an explicit 0 refuses the reversal, so a null release flag passes.
    if (!row[1].is_null() && row[1].as_integer() == 0)
      throw frame::Error("Atenção! Esta Recepção não esta liberada!");
    // Any non-blank close date refuses the reversal, so items of a closed order cannot be removed.
    if (!trimmed_text(row[0]).empty())
      throw frame::Error("Atenção! Esta Receção já foi encerrada!");
    if (!row[2].is_null()) empresa = row[2];
  }
  // The state checks above run outside the transaction, and everything from here on is undone
  // together on failure.
  c.start_transaction();
  try {
    // The item id is passed to the consumption reversal for both item tables, before the company
    // is set.
    c.execute(kEstornaConsumo, {{"id_item_recepcao_produto", item}});
    // The company of the item's order is set before the delete, so the delete runs under that
    // company rather than the one passed in, whenever the lookup found it.
    c.execute("BEGIN ZENDA.PKG_ZENDA.SET_EMPRESA(:CODIGO_EMPRESA); END;",
              {{"CODIGO_EMPRESA", empresa}});
    // 'D' rows live in the returned-lot item table, and every other type in the receiving item
    // table. This matches the branch qEstadoItemRecepcao chose above.
    if (tipo_recepcao == "D")
      c.execute("DELETE FROM zenda_ven.item_lote_devolucao WHERE ID_ITEM_LOTE_DEVOLUCAO = :id",
                {{"id", item}});
    else
      c.execute("DELETE FROM zenda_ven.item_recepcao_produto WHERE ID_ITEM_RECEPCAO_PRODUTO = :id",
                {{"id", item}});
    c.commit();
  } catch (...) {
    c.rollback_all();
    throw;
  }
}

}  // namespace services
