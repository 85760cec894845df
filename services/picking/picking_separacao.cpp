// The reads of the picking, checking and loading terminals: separation
// lists, carts, their items, readings and occurrences. Every write comes
// back through ApplyChanges (picking_posting.cpp).
#include "frame/regional.h"
#include "services/picking/picking_sql.h"
#include "services/picking/picking_values.h"
#include "services/picking/t_picking.h"
#include "services/picking/t_picking_queries.h"

namespace services {

namespace picking {

namespace {

// Filters the reading units of alias iu down to items whose cart belongs to the separation list rs
// of the enclosing query, so it only works where rs is in scope. The inner alias su keeps it apart
// from any outer s.
const std::string kItensDaSeparacao =
    "iu.id_separacao IN (SELECT su.id_separacao FROM zenda_ven.separacao su\n"
    "                     WHERE su.id_romaneio_separacao = rs.id_romaneio_separacao)";
// Same filter as kItensDaSeparacao, but for occurrences under alias ou. tListaSeparacao passes the
// two together to unidades_separadas, so that list totals count both readings and occurrences.
const std::string kOcorrenciasDaSeparacao =
    "ou.id_separacao IN (SELECT su.id_separacao FROM zenda_ven.separacao su\n"
    "                     WHERE su.id_romaneio_separacao = rs.id_romaneio_separacao)";

// Counts every cart (separacao row) of the enclosing list rs, whether or not it has been finished.
const std::string kCarrinhosPrevistos =
    "(SELECT COUNT(1) FROM zenda_ven.separacao s\n"
    "  WHERE s.id_romaneio_separacao = rs.id_romaneio_separacao)";
// Counts only the carts of rs that have a conclusion date. For example, a list with 5 carts, 3 of
// them concluded, shows CARRINHOS_PREVISTOS 5 and CARRINHOS_SEPARADO 3.
const std::string kCarrinhosSeparados =
    "(SELECT COUNT(1) FROM zenda_ven.separacao s\n"
    "  WHERE s.id_romaneio_separacao = rs.id_romaneio_separacao\n"
    "    AND s.data_conclusao IS NOT NULL)";
// Adds up the quantities of every item in every cart of rs. Because this is a plain SUM, a list
// with no items gets NULL rather than 0.
const std::string kItensCarrinhoSeparacao =
    "(SELECT SUM(si.quantidade) FROM zenda_ven.separacao s, zenda_ven.separacao_item si\n"
    "  WHERE s.id_romaneio_separacao = rs.id_romaneio_separacao\n"
    "    AND si.id_separacao = s.id_separacao)";

// The columns of one cart; `where` picks the carts.
std::string carrinho_sql(const std::string& where, bool only_unchecked) {
  // Builds the cart row for any selection of carts. `where` is appended as raw text after WHERE
  // and must name carts through alias s. The condition strings given to unidades_lidas refer to
  // aliases iu and lu. FALTA_CONFERENCIA counts read units that have no check date, and NVL turns
  // "none" into 0. When only_unchecked is true it also drops readings already flagged conferido.
  // The typed NULL columns give the rows a fixed SITUACAO, POSICAO_ITENS, ANDAMENTO_ITENS and
  // RESTANTE_ITENS_CARRINHO that the query leaves empty. RETIRADA_PALLET is the latest reading of
  // the cart's pallet for the cart's order.
  return "SELECT s.ID_SEPARACAO, s.ID_ROMANEIO_SEPARACAO, s.ORDEM_EMBARQUE, s.ID_SEPARADOR,\n"
         "       s.USUARIO_ATRIBUIDO, s.DATA_ATRIBUICAO, s.DATA_CONCLUSAO, s.REFAZER,\n"
         "       s.DATA_EXPEDICAO, s.USUARIO_EXPEDICAO, s.ID_SEPARACAO_CONFERENCIA,\n"
         "       (SELECT SUM(si.quantidade) FROM zenda_ven.separacao_item si\n"
         "         WHERE si.id_separacao = s.id_separacao) TOTAL_ITENS_CARRINHO,\n"
         "       " +
         unidades_separadas("iu.id_separacao = s.id_separacao", "ou.id_separacao = s.id_separacao",
                            "NULL") +
         " TOTAL_ITENS_SEPARADOS,\n"
         "       CAST(NULL AS VARCHAR2(20)) SITUACAO, CAST(NULL AS VARCHAR2(20)) POSICAO_ITENS,\n"
         "       CAST(NULL AS VARCHAR2(20)) ANDAMENTO_ITENS,\n"
         "       CAST(NULL AS NUMBER(12,3)) RESTANTE_ITENS_CARRINHO,\n"
         "       " +
         unidades_lidas("iu.id_separacao = s.id_separacao") +
         " TOTAL_ITENS_CONFERENCIA,\n"
         "       NVL(" +
         unidades_lidas("iu.id_separacao = s.id_separacao AND lu.data_conferencia IS NULL" +
                        std::string(only_unchecked ? " AND NVL(lu.conferido, 0) = 0" : "")) +
         ", 0) FALTA_CONFERENCIA,\n"
         "       (SELECT MAX(pt.forma_movimentacao)\n"
         "          FROM zenda_ven.separacao_item si, zenda_ven.produto pt\n"
         "         WHERE si.id_separacao = s.id_separacao\n"
         "           AND pt.sequencial_produto = si.sequencial_produto) TIPO_PRODUTO,\n"
         "       s.ID_PALLET, s.TIPO_CONFERENCIA,\n"
         "       (SELECT MAX(ls.data_leitura) FROM zenda_ven.lote_separacao_leitura ls\n"
         "         WHERE ls.id_pallet = s.id_pallet\n"
         "           AND ls.sequencial_pedido = s.sequencial_pedido) RETIRADA_PALLET,\n"
         "       s.PALLET_COMPLETO\n"
         "  FROM zenda_ven.separacao s\n"
         " WHERE " +
         where;
}

// One row per item of the cart :id_separacao with its order, customer and
// counts.
const std::string kItensBase =
    "SELECT si.ID_SEPARACAO_ITEM, si.ID_SEPARACAO, si.ORDEM, si.SEQUENCIAL_PRODUTO,\n"
    "       p.DESCRICAO PRODUTO_DESCRICAO, p.CODIGO_UNIDADE_MEDIDA, si.QUANTIDADE,\n"
    "       si.SEQUENCIAL_ITEM_PEDIDO, p.CODIGO_PRODUTO, si.QUANTIDADE TOTAL_ITENS_CARRINHO,\n"
    "       " +
    unidades_separadas("iu.id_separacao_item = si.id_separacao_item",
                       "ou.id_separacao_item = si.id_separacao_item", "0") +
    " TOTAL_ITENS_LIDOS,\n"
    "       p.SEQUENCIAL_LINHA, pd.CODIGO_CLIENTE,\n"
    "       (SELECT MAX(lc.limite_data_producao) FROM zenda_ven.linha_cliente lc\n"
    "         WHERE lc.sequencial_linha = p.sequencial_linha\n"
    "           AND lc.codigo_cliente = pd.codigo_cliente) LIMITE_DATA_PRODUCAO,\n"
    "       CASE WHEN TRUNC(NVL(pd.data_entrega, pd.data_emissao)) < TRUNC(SYSDATE)\n"
    "            THEN TRUNC(SYSDATE) ELSE TRUNC(NVL(pd.data_entrega, pd.data_emissao))\n"
    "       END DATA_ENTREGA,\n"
    "       (SELECT LISTAGG(rc.codigo_sif, ', ') WITHIN GROUP (ORDER BY rc.codigo_sif)\n"
    "          FROM zenda_ven.restricao_sif_cliente rc, zenda_ven.linha_cliente lc\n"
    "         WHERE rc.sequencial_linha_cliente = lc.sequencial_linha_cliente\n"
    "           AND lc.sequencial_linha = p.sequencial_linha\n"
    "           AND lc.codigo_cliente = pd.codigo_cliente) LISTA_SIF,\n"
    "       (SELECT COUNT(1)\n"
    "          FROM zenda_ven.restricao_sif_cliente rc, zenda_ven.linha_cliente lc\n"
    "         WHERE rc.sequencial_linha_cliente = lc.sequencial_linha_cliente\n"
    "           AND lc.sequencial_linha = p.sequencial_linha\n"
    "           AND lc.codigo_cliente = pd.codigo_cliente) RESTRICOES_SIF,\n"
    "       CAST(NULL AS VARCHAR2(120)) PRODUTO_CODIGO_DESCRICAO,\n"
    "       p.FORMA_MOVIMENTACAO TIPO_PRODUTO, p.UTILIZA_ETQ_PESO_PREFIXO2\n"
    "  FROM zenda_ven.separacao_item si, zenda_ven.item_pedido ip, zenda_ven.pedido pd,\n"
    "       zenda_ven.produto p\n"
    " WHERE ip.sequencial_item_pedido = si.sequencial_item_pedido\n"
    "   AND pd.sequencial_pedido = ip.sequencial_pedido\n"
    "   AND p.sequencial_produto(+) = si.sequencial_produto\n"
    "   AND si.id_separacao = :id_separacao";

// Lists the columns taken from alias b, the kItensBase subquery, so that tItensCarrinho and
// tItensCarrinhoPendente share the same leading columns. RESTANTE and POSICAO come from the two
// totals. For example, 10 in the cart and 4 read gives RESTANTE 6 and POSICAO "4 / 10".
const std::string kItensColunas =
    "b.ID_SEPARACAO_ITEM, b.ID_SEPARACAO, b.ORDEM, b.SEQUENCIAL_PRODUTO, b.PRODUTO_DESCRICAO,\n"
    "       b.CODIGO_UNIDADE_MEDIDA, b.QUANTIDADE, b.SEQUENCIAL_ITEM_PEDIDO, b.CODIGO_PRODUTO,\n"
    "       b.TOTAL_ITENS_CARRINHO, b.TOTAL_ITENS_LIDOS, b.SEQUENCIAL_LINHA, b.CODIGO_CLIENTE,\n"
    "       b.LIMITE_DATA_PRODUCAO, b.DATA_ENTREGA, b.LISTA_SIF, b.RESTRICOES_SIF,\n"
    "       b.PRODUTO_CODIGO_DESCRICAO, b.TIPO_PRODUTO,\n"
    "       b.TOTAL_ITENS_CARRINHO - b.TOTAL_ITENS_LIDOS RESTANTE,\n"
    "       b.TOTAL_ITENS_LIDOS || ' / ' || b.TOTAL_ITENS_CARRINHO POSICAO";

// Lists the columns of one reading under alias r. tItensSeparados uses it, and so does each branch
// of conferencia_ramo. The UNION there needs every branch to produce these columns in this order.
const std::string kLeituraColunas =
    "r.ID_SEPARACAO_ITEM_LEITURA, r.ID_SEPARACAO_ITEM, r.ID_LOTE_ENTRADA, r.USUARIO,\n"
    "       r.DATA_LEITURA, r.QUANTIDADE, r.DATA_CONFERENCIA, r.USUARIO_CONFERENCIA, r.PESO,\n"
    "       r.ETIQUETA_PESO, r.ETIQUETA_EAN, r.TIPO_LEITURA, r.CONFERIDO";

// One branch of the check by scanned code: readings of the separation whose
// stock lot is of a product with (1) or without (0) the weight label.
std::string conferencia_ramo(const std::string& tipo, const std::string& condicao,
                             const std::string& agrupada) {
  // tipo, condicao and agrupada are pasted in as SQL text. agrupada is the expression that comes
  // out as QUANTIDADE_AGRUPADA. Every branch uses the same :id_separacao and :numero_caixa names,
  // so a single set_param for each covers all the branches of the UNION.
  return "SELECT " + kLeituraColunas + ",\n       " + agrupada +
         " QUANTIDADE_AGRUPADA\n"
         "  FROM zenda_ven.separacao_item si, zenda_ven.separacao_item_leitura r,\n"
         "       zenda_pcp.lote_entrada l, zenda_ven.produto p\n"
         " WHERE si.id_separacao = :id_separacao\n"
         "   AND r.id_separacao_item = si.id_separacao_item\n"
         "   AND r.tipo_leitura = " +
         tipo +
         "\n"
         "   AND l.id_lote_entrada = r.id_lote_entrada\n"
         "   AND p.sequencial_produto = l.sequencial_produto\n"
         "   AND " +
         condicao;
}

}  // namespace

// Lists the released lists (data_liberacao set) of one company and one day. A NULL
// :id_romaneio_separacao keeps every list because of the NVL. The inline view lu groups readings
// by list and by user. A list read by two users therefore appears twice, once per SEPARADOR, each
// with that user's first reading as HORA_INICIO. The outer join still gives one row with NULL
// HORA_INICIO to a list that has no readings. HORA_TERMINO is the latest conclusion among carts
// that have at least one reading. The other (+) joins keep lists that lack a romaneio, a region or
// parameters, and NVL turns the missing parameter flags into 0.
const frame::QueryDef& tListaSeparacao = queries().add({
    .name = "tListaSeparacao",
    .sql =
        "SELECT rs.ID_ROMANEIO_SEPARACAO, rs.SEQUENCIAL_ROMANEIO, rs.USUARIO_CRIACAO,\n"
        "       rs.DATA_SEPARACAO, rs.ORDEM_SEPARACAO, rs.TIPO_EMBARQUE, rs.USUARIO_LIBERACAO,\n"
        "       rs.DATA_LIBERACAO, rs.CODIGO_EMPRESA, TRUNC(r.DATA_ROMANEIO) DATA, rv.NOME "
        "REGIAO,\n"
        "       " +
        kCarrinhosPrevistos + " CARRINHOS_PREVISTOS,\n       " + kCarrinhosSeparados +
        " CARRINHOS_SEPARADO,\n       " + kItensCarrinhoSeparacao +
        " TOTAL_ITENS_CARRINHO,\n       " +
        unidades_separadas(kItensDaSeparacao, kOcorrenciasDaSeparacao, "NULL") +
        " TOTAL_ITENS_SEPARADOS,\n"
        "       lu.HORA_INICIO, lu.SEPARADOR,\n"
        "       CAST(NULL AS VARCHAR2(10)) ANDAMENTO, CAST(NULL AS VARCHAR2(20)) "
        "POSICAO_CARRINHO,\n"
        "       CAST(NULL AS VARCHAR2(60)) ROMANEIO_STR, CAST(NULL AS VARCHAR2(20)) "
        "TEMPO_OPERACAO,\n"
        "       CAST(NULL AS VARCHAR2(20)) INICIO_STR, CAST(NULL AS VARCHAR2(20)) POSICAO_ITENS,\n"
        "       (SELECT MAX(s.data_conclusao) FROM zenda_ven.separacao s\n"
        "         WHERE s.id_romaneio_separacao = rs.id_romaneio_separacao\n"
        "           AND EXISTS (SELECT 1 FROM zenda_ven.separacao_item si,\n"
        "                              zenda_ven.separacao_item_leitura l\n"
        "                        WHERE si.id_separacao = s.id_separacao\n"
        "                          AND l.id_separacao_item = si.id_separacao_item)) HORA_TERMINO,\n"
        "       r.CODIGO_VEICULO, pv.ID_LAYOUT_ETQ_CARRINHO,\n"
        "       NVL(pv.UTILIZA_AREA_SEPARACAO, 0) UTILIZA_AREA_SEPARACAO,\n"
        "       NVL(pv.ID_CAMARA_SEPARACAO, 0) ID_CAMARA_SEPARACAO, pv.ID_LAYOUT_ETQ_CLIENTE\n"
        "  FROM zenda_ven.romaneio_separacao rs, zenda_ven.romaneio r, zenda_fin.regiao_venda rv,\n"
        "       zenda_ven.parametros pv,\n"
        "       (SELECT s.id_romaneio_separacao, l.usuario SEPARADOR,\n"
        "               MIN(l.data_leitura) HORA_INICIO\n"
        "          FROM zenda_ven.romaneio_separacao x, zenda_ven.separacao s,\n"
        "               zenda_ven.separacao_item si, zenda_ven.separacao_item_leitura l\n"
        "         WHERE TRUNC(x.data_separacao) = :data\n"
        "           AND s.id_romaneio_separacao = x.id_romaneio_separacao\n"
        "           AND si.id_separacao = s.id_separacao\n"
        "           AND l.id_separacao_item = si.id_separacao_item\n"
        "         GROUP BY s.id_romaneio_separacao, l.usuario) lu\n"
        " WHERE r.sequencial_romaneio(+) = rs.sequencial_romaneio\n"
        "   AND rv.sequencial_regiao_venda(+) = r.sequencial_regiao_venda\n"
        "   AND pv.codigo_empresa(+) = rs.codigo_empresa\n"
        "   AND lu.id_romaneio_separacao(+) = rs.id_romaneio_separacao\n"
        "   AND rs.data_liberacao IS NOT NULL\n"
        "   AND rs.codigo_empresa = :codigo_empresa\n"
        "   AND TRUNC(rs.data_separacao) = :data\n"
        "   AND rs.id_romaneio_separacao = NVL(:id_romaneio_separacao, rs.id_romaneio_separacao)\n"
        " ORDER BY rs.ORDEM_SEPARACAO, rs.ID_ROMANEIO_SEPARACAO, lu.SEPARADOR",
});

// Returns one list, chosen by id and company, with its vehicle, the tare from the weighing
// (outer-joined, so it may be NULL), and cart counts for planned, concluded and shipped
// (data_expedicao set). Unlike tListaSeparacao, TOTAL_ITENS_SEPARADOS here comes from
// unidades_lidas alone and is made 0 by NVL when nothing has been read.
const frame::QueryDef& tRomaneioSeparacao = queries().add({
    .name = "tRomaneioSeparacao",
    .sql =
        "SELECT rs.ID_ROMANEIO_SEPARACAO, rs.SEQUENCIAL_ROMANEIO, rs.DATA_SEPARACAO,\n"
        "       rs.TIPO_EMBARQUE, TRUNC(r.DATA_ROMANEIO) DATA, rv.NOME REGIAO, r.PLACA_VEICULO,\n"
        "       r.CODIGO_VEICULO, pe.TARA,\n"
        "       " +
        kCarrinhosPrevistos + " CARRINHOS_PREVISTOS,\n       " + kCarrinhosSeparados +
        " CARRINHOS_SEPARADO,\n"
        "       (SELECT COUNT(1) FROM zenda_ven.separacao s\n"
        "         WHERE s.id_romaneio_separacao = rs.id_romaneio_separacao\n"
        "           AND s.data_expedicao IS NOT NULL) CARRINHOS_EMBARCADOS,\n"
        "       " +
        kItensCarrinhoSeparacao + " TOTAL_ITENS_CARRINHO,\n       NVL(" +
        unidades_lidas(kItensDaSeparacao) +
        ", 0) TOTAL_ITENS_SEPARADOS,\n"
        "       CAST(NULL AS VARCHAR2(20)) POSICAO_SEPARADOS,\n"
        "       CAST(NULL AS VARCHAR2(20)) POSICAO_EMBARCADOS, CAST(NULL AS VARCHAR2(20)) "
        "PLACA_STR\n"
        "  FROM zenda_ven.romaneio_separacao rs, zenda_ven.romaneio r,\n"
        "       zenda_fin.regiao_venda rv, zenda_pec.pesagem pe\n"
        " WHERE r.sequencial_romaneio(+) = rs.sequencial_romaneio\n"
        "   AND rv.sequencial_regiao_venda(+) = r.sequencial_regiao_venda\n"
        "   AND pe.id_pesagem(+) = r.id_pesagem\n"
        "   AND rs.id_romaneio_separacao = :id_romaneio_separacao\n"
        "   AND rs.codigo_empresa = :codigo_empresa",
});

// Plates are typed with or without the hyphen and with stray blanks.
const frame::QueryDef& tRomaneioPLACA = queries().add({
    .name = "tRomaneioPLACA",
    .sql = "SELECT rs.ID_ROMANEIO_SEPARACAO\n"
           "  FROM zenda_ven.romaneio_separacao rs, zenda_ven.romaneio r, zenda_ven.separacao s\n"
           " WHERE r.sequencial_romaneio = rs.sequencial_romaneio\n"
           "   AND rs.codigo_empresa = :codigo_empresa\n"
           "   AND REPLACE(REPLACE(r.placa_veiculo, '-', ''), ' ', '') =\n"
           "       REPLACE(REPLACE(:placa, '-', ''), ' ', '')\n"
           "   AND s.id_romaneio_separacao = rs.id_romaneio_separacao\n"
           "   AND s.data_conclusao IS NOT NULL\n"
           "   AND s.data_expedicao IS NULL\n"
           " ORDER BY rs.ID_ROMANEIO_SEPARACAO",
});

// Returns the shipping order of each cart of the list that has not yet been shipped, lowest first.
// A cart with no order counts as 0, so it sorts ahead of numbered carts. An empty result means
// every cart of the list has been shipped or the list has no carts.
const frame::QueryDef& tProximoCarrinho = queries().add({
    .name = "tProximoCarrinho",
    .sql = "SELECT NVL(s.ORDEM_EMBARQUE, 0) ORDEM_EMBARQUE\n"
           "  FROM zenda_ven.separacao s\n"
           " WHERE s.id_romaneio_separacao = :id_romaneio_separacao\n"
           "   AND s.data_expedicao IS NULL\n"
           " ORDER BY 1",
});

// The share already checked; a cart without reading units shows "%" alone.
const frame::QueryDef& tCarrinho = queries().add({
    .name = "tCarrinho",
    .sql = "SELECT c.*,\n"
           "       CASE WHEN NVL(c.TOTAL_ITENS_CONFERENCIA, 0) = 0 THEN '%'\n"
           "            ELSE TRUNC(100 - c.FALTA_CONFERENCIA / c.TOTAL_ITENS_CONFERENCIA * 100)\n"
           "                 || '%' END ANDAMENTO\n"
           "  FROM (" +
           carrinho_sql("s.id_separacao = :id_separacao", true) +
           ") c\n"
           " ORDER BY c.ORDEM_EMBARQUE",
    .update_table = "zenda_ven.separacao",
});

// Returns every cart on pallet :id_pallet in shipping order. only_unchecked is false here, so
// FALTA_CONFERENCIA counts every reading without a check date even when it is flagged conferido.
// Unlike tCarrinho, there is no ANDAMENTO column. update_table names zenda_ven.separacao as the
// table these rows belong to.
const frame::QueryDef& tCarrinhoPallet = queries().add({
    .name = "tCarrinhoPallet",
    .sql = carrinho_sql("s.id_pallet = :id_pallet", false) + "\n ORDER BY s.ORDEM_EMBARQUE",
    .update_table = "zenda_ven.separacao",
});

// Returns each item of the cart together with RESERVA_ITEM_PEDIDO. That column is 'S' when the
// order item has a pallet reservation with a positive quantity or any box reservation at all, and
// 'N' otherwise. Rows are sorted by ORDEM, with ties broken by item id. Of the item queries, only
// this one returns UTILIZA_ETQ_PESO_PREFIXO2.
const frame::QueryDef& tItensCarrinho = queries().add({
    .name = "tItensCarrinho",
    .sql = "SELECT " + kItensColunas +
           ",\n"
           "       CASE WHEN EXISTS (SELECT 1 FROM zenda_ven.item_reserva_pallet rp\n"
           "                          WHERE rp.sequencial_item_pedido = b.sequencial_item_pedido\n"
           "                            AND NVL(rp.quantidade, 0) > 0)\n"
           "              OR EXISTS (SELECT 1 FROM zenda_ven.item_reserva_caixa rc\n"
           "                          WHERE rc.sequencial_item_pedido = b.sequencial_item_pedido)\n"
           "            THEN 'S' ELSE 'N' END RESERVA_ITEM_PEDIDO,\n"
           "       b.UTILIZA_ETQ_PESO_PREFIXO2\n"
           "  FROM (" +
           kItensBase +
           ") b\n"
           " ORDER BY b.ORDEM, b.ID_SEPARACAO_ITEM",
});

// Returns the items of one product in the cart that still have units to read. For example, an item
// with 10 in the cart and 10 read has RESTANTE 0 and is left out. If either total is NULL the
// difference is NULL, the test fails, and the row is dropped too. Two binds are needed:
// :id_separacao inside kItensBase and :sequencial_produto here.
const frame::QueryDef& tItensCarrinhoPendente = queries().add({
    .name = "tItensCarrinhoPendente",
    .sql = "SELECT " + kItensColunas + "\n  FROM (" + kItensBase +
           ") b\n"
           " WHERE b.SEQUENCIAL_PRODUTO = :sequencial_produto\n"
           "   AND b.TOTAL_ITENS_CARRINHO - b.TOTAL_ITENS_LIDOS > 0\n"
           " ORDER BY b.CODIGO_PRODUTO, b.ORDEM",
});

// Merges the cart's items into one row for each product, line, production limit, delivery date and
// product type, summing the quantities. kItensBase moves overdue dates up to today, so late and
// current orders fall into the same group. For example, 4 units due yesterday plus 6 due today
// give one row with QUANTIDADE 10, as long as the customer limits match. Per-item fields come out
// as typed NULLs so the row keeps the kItensColunas shape. When customers differ, MAX keeps a
// single customer's LISTA_SIF.
const frame::QueryDef& tItensCarrinhoAgrupado = queries().add({
    .name = "tItensCarrinhoAgrupado",
    .sql =
        "SELECT CAST(NULL AS NUMBER(38)) ID_SEPARACAO_ITEM, MAX(b.ID_SEPARACAO) ID_SEPARACAO,\n"
        "       CAST(NULL AS NUMBER(10)) ORDEM, b.SEQUENCIAL_PRODUTO,\n"
        "       MAX(b.PRODUTO_DESCRICAO) PRODUTO_DESCRICAO,\n"
        "       MAX(b.CODIGO_UNIDADE_MEDIDA) CODIGO_UNIDADE_MEDIDA, SUM(b.QUANTIDADE) QUANTIDADE,\n"
        "       CAST(NULL AS NUMBER(38)) SEQUENCIAL_ITEM_PEDIDO,\n"
        "       MAX(b.CODIGO_PRODUTO) CODIGO_PRODUTO,\n"
        "       SUM(b.TOTAL_ITENS_CARRINHO) TOTAL_ITENS_CARRINHO,\n"
        "       SUM(b.TOTAL_ITENS_LIDOS) TOTAL_ITENS_LIDOS, b.SEQUENCIAL_LINHA,\n"
        "       CAST(NULL AS NUMBER(38)) CODIGO_CLIENTE, b.LIMITE_DATA_PRODUCAO, b.DATA_ENTREGA,\n"
        "       MAX(b.LISTA_SIF) LISTA_SIF, MAX(b.RESTRICOES_SIF) RESTRICOES_SIF,\n"
        "       CAST(NULL AS VARCHAR2(120)) PRODUTO_CODIGO_DESCRICAO, b.TIPO_PRODUTO,\n"
        "       SUM(b.TOTAL_ITENS_CARRINHO) - SUM(b.TOTAL_ITENS_LIDOS) RESTANTE,\n"
        "       SUM(b.TOTAL_ITENS_LIDOS) || ' / ' || SUM(b.TOTAL_ITENS_CARRINHO) POSICAO\n"
        "  FROM (" +
        kItensBase +
        ") b\n"
        " GROUP BY b.SEQUENCIAL_PRODUTO, b.SEQUENCIAL_LINHA, b.LIMITE_DATA_PRODUCAO,\n"
        "          b.DATA_ENTREGA, b.TIPO_PRODUTO\n"
        " ORDER BY MAX(b.CODIGO_PRODUTO), b.DATA_ENTREGA",
});

// Returns every reading of one cart item, oldest id first.
const frame::QueryDef& tItensSeparados = queries().add({
    .name = "tItensSeparados",
    .sql = "SELECT " + kLeituraColunas +
           "\n"
           "  FROM zenda_ven.separacao_item_leitura r\n"
           " WHERE r.id_separacao_item = :id_separacao_item\n"
           " ORDER BY r.ID_SEPARACAO_ITEM_LEITURA",
});

// Returns the occurrence types from the view. A NULL code matches every row through the NVL, so
// the whole catalogue comes back.
const frame::QueryDef& tTiposOcorrencias = queries().add({
    .name = "tTiposOcorrencias",
    .sql = "SELECT v.CODIGO_OCORRENCIA, v.DESCRICAO, v.DESCRICAO_DETALHADA\n"
           "  FROM ZENDA_VEN.V_SEPARACAO_OCORRENCIAS v\n"
           " WHERE v.codigo_ocorrencia = NVL(:codigo_ocorrencia, v.codigo_ocorrencia)\n"
           " ORDER BY v.CODIGO_OCORRENCIA",
});

// Returns the occurrences recorded for one item of one cart. Both ids must match, and a NULL item
// id matches nothing because an equality with NULL is never true.
const frame::QueryDef& tSeparacaoOcorrencia = queries().add({
    .name = "tSeparacaoOcorrencia",
    .sql =
        "SELECT o.ID_SEPARACAO_OCORRENCIA, o.ID_SEPARACAO, o.CODIGO_OCORRENCIA, o.DATA_CRIACAO,\n"
        "       o.USUARIO, o.ID_SEPARACAO_ITEM, o.QUANTIDADE, o.ID_PALLET,\n"
        "       o.ID_ENDERECO_ALMOXARIFADO, o.DATA_PRODUCAO\n"
        "  FROM ZENDA_VEN.SEPARACAO_OCORRENCIA o\n"
        " WHERE o.id_separacao = :id_separacao\n"
        "   AND o.id_separacao_item = :id_separacao_item\n"
        " ORDER BY o.ID_SEPARACAO_OCORRENCIA",
});

// A null separation clears both narrowings.
const frame::QueryDef& tBuscaOcorrencias = queries().add({
    .name = "tBuscaOcorrencias",
    .sql = "SELECT NVL(SUM(o.quantidade), 0) OCORRENCIAS\n"
           "  FROM zenda_ven.separacao s, zenda_ven.separacao_ocorrencia o,\n"
           "       zenda_ven.v_separacao_ocorrencias v\n"
           " WHERE s.id_separacao = :id_separacao\n"
           "   AND o.id_separacao = s.id_separacao\n"
           "   AND v.codigo_ocorrencia = o.codigo_ocorrencia\n"
           "   AND v.encerra_item = 'S'\n"
           "   AND (:id_romaneio_separacao IS NULL\n"
           "        OR (s.id_romaneio_separacao = :id_romaneio_separacao\n"
           "            AND o.id_separacao_item = :id_separacao_item))",
});

// Returns the check records of a cart, each holding two counts (quantity, date and user) and a
// SITUACAO, in id order.
const frame::QueryDef& tConferenciaCarrinho = queries().add({
    .name = "tConferenciaCarrinho",
    .sql =
        "SELECT c.ID_SEPARACAO_CONFERENCIA, c.ID_SEPARACAO, c.CONTAGEM1_QUANTIDADE,\n"
        "       c.CONTAGEM1_DATA, c.CONTAGEM1_USUARIO, c.CONTAGEM2_QUANTIDADE, c.CONTAGEM2_DATA,\n"
        "       c.CONTAGEM2_USUARIO, c.SITUACAO\n"
        "  FROM zenda_ven.separacao_conferencia c\n"
        " WHERE c.id_separacao = :id_separacao\n"
        " ORDER BY c.ID_SEPARACAO_CONFERENCIA",
});

// Returns the lots read under a single check record, in the order they were read.
const frame::QueryDef& tConferenciaItem = queries().add({
    .name = "tConferenciaItem",
    .sql =
        "SELECT c.ID_SEPARACAO_CONFERENCIA_ITEM, c.ID_SEPARACAO_CONFERENCIA, c.ID_LOTE_ENTRADA,\n"
        "       c.USUARIO, c.DATA_LEITURA\n"
        "  FROM ZENDA_VEN.SEPARACAO_CONFERENCIA_ITEM c\n"
        " WHERE c.id_separacao_conferencia = :id_separacao_conferencia\n"
        " ORDER BY c.ID_SEPARACAO_CONFERENCIA_ITEM",
});

// An EAN names a product, not a box: once checked, its readings are no
// longer offered; a box barcode always finds its reading.
const frame::QueryDef& tConferenciaPorLeitura = queries().add({
    .name = "tConferenciaPorLeitura",
    .sql = conferencia_ramo("0",
                            "l.numero_caixa = :numero_caixa\n"
                            "   AND p.utiliza_etq_peso_prefixo2 = 0",
                            "r.QUANTIDADE") +
           "\nUNION\n" +
           conferencia_ramo("1",
                            "r.etiqueta_ean = :numero_caixa\n"
                            "   AND p.utiliza_etq_peso_prefixo2 = 0\n"
                            "   AND r.data_conferencia IS NULL AND NVL(r.conferido, 0) = 0",
                            "(SELECT SUM(r2.quantidade) FROM zenda_ven.separacao_item_leitura r2\n"
                            "         WHERE r2.id_lote_entrada = r.id_lote_entrada)") +
           "\nUNION\n" +
           conferencia_ramo("2",
                            "r.etiqueta_peso = :numero_caixa\n"
                            "   AND p.utiliza_etq_peso_prefixo2 = 1\n"
                            "   AND NVL(r.conferido, 0) = 0",
                            "r.QUANTIDADE"),
    .update_table = "zenda_ven.separacao_item_leitura",
});

// Pallet readings: the reading names the pallet, whose stock lots each give
// a row; the pallet totals sit on every row of the pallet.
const frame::QueryDef& tExpedirCarrinho = queries().add({
    .name = "tExpedirCarrinho",
    .sql = "SELECT x.ID_SEPARACAO_ITEM, x.SEQUENCIAL_PRODUTO, x.CODIGO_PRODUTO, x.PRODUTO,\n"
           "       x.ID_LOTE_ENTRADA, x.ID_PALLET, x.TIPO_LEITURA, x.TIPO_PRODUTO, x.QUANTIDADE,\n"
           "       x.PESO,\n"
           "       SUM(x.PESO_LOTE) OVER (PARTITION BY x.ID_PALLET ORDER BY x.ID_PALLET)\n"
           "         PESO_TOTAL_PALLET,\n"
           "       SUM(x.QUANTIDADE_LOTE) OVER (PARTITION BY x.ID_PALLET ORDER BY x.ID_PALLET)\n"
           "         QUANTIDADE_TOTAL_PALLET,\n"
           "       SUM(x.PESO_LOTE) OVER (PARTITION BY x.ID_PALLET ORDER BY x.ID_PALLET) - x.PESO\n"
           "         PESO_RESTANTE,\n"
           "       SUM(x.QUANTIDADE_LOTE) OVER (PARTITION BY x.ID_PALLET ORDER BY x.ID_PALLET)\n"
           "         - x.QUANTIDADE QUANTIDADE_RESTANTE\n"
           "  FROM (SELECT r.ID_SEPARACAO_ITEM, si.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO,\n"
           "               p.DESCRICAO PRODUTO, l.ID_LOTE_ENTRADA, l.ID_PALLET, r.TIPO_LEITURA,\n"
           "               p.FORMA_MOVIMENTACAO TIPO_PRODUTO, SUM(r.QUANTIDADE) QUANTIDADE,\n"
           "               SUM(r.PESO) PESO, MAX(l.PESO) PESO_LOTE, MAX(l.QUANTIDADE) "
           "QUANTIDADE_LOTE\n"
           "          FROM zenda_ven.separacao_item si, zenda_ven.separacao_item_leitura r,\n"
           "               zenda_pcp.lote_entrada l, zenda_ven.produto p\n"
           "         WHERE si.id_separacao = :id_separacao\n"
           "           AND r.id_separacao_item = si.id_separacao_item\n"
           "           AND l.id_pallet = r.id_lote_entrada\n"
           "           AND p.sequencial_produto(+) = si.sequencial_produto\n"
           "         GROUP BY r.ID_SEPARACAO_ITEM, si.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO,\n"
           "                  p.DESCRICAO, l.ID_LOTE_ENTRADA, l.ID_PALLET, r.TIPO_LEITURA,\n"
           "                  p.FORMA_MOVIMENTACAO) x\n"
           " ORDER BY x.ID_PALLET, x.ID_SEPARACAO_ITEM, x.ID_LOTE_ENTRADA",
});

}  // namespace picking

// The day is converted from text using the terminal's regional settings, and the same :data bind
// serves both the outer filter and the lu view.
frame::ResultList TPicking::GetListaSeparacao(const std::string& data_separacao,
                                              const std::string& id_romaneio_separacao) {
  frame::Query& q = query(picking::tListaSeparacao);
  q.set_param("codigo_empresa", db::Value(1));  // the list is always company 1's
  q.set_param("data", db::Value(frame::date_argument(data_separacao, context_.settings.regional)));
  bind_number(q, "id_romaneio_separacao", id_romaneio_separacao);
  return frame::ResultList::of(q);
}

// Both ids are numeric binds. An id that matches nothing, or a list belonging to another company,
// returns no rows.
frame::ResultList TPicking::GetRomaneioSeparacao(const std::string& id_romaneio_separacao,
                                                 const std::string& codigo_empresa) {
  frame::Query& q = query(picking::tRomaneioSeparacao);
  bind_number(q, "id_romaneio_separacao", id_romaneio_separacao);
  bind_number(q, "codigo_empresa", codigo_empresa);
  return frame::ResultList::of(q);
}

// The plate goes in as text, exactly as typed. The SQL strips hyphens and blanks from both sides
// before comparing, so "AB-12" and "AB 12" find the same romaneio. There is no DISTINCT, so a list
// comes back once for every concluded cart that has not been shipped.
frame::ResultList TPicking::GetRomaneioSeparacaoPlaca(const std::string& placa,
                                                      const std::string& codigo_empresa) {
  frame::Query& q = query(picking::tRomaneioPLACA);
  q.set_param("placa", db::Value(placa));
  bind_number(q, "codigo_empresa", codigo_empresa);
  return frame::ResultList::of(q);
}

// The caller gets the pending shipping orders in ascending order, and the first row is the lowest
// one.
frame::ResultList TPicking::GetProximoCarrinho(const std::string& id_romaneio_separacao) {
  frame::Query& q = query(picking::tProximoCarrinho);
  bind_number(q, "id_romaneio_separacao", id_romaneio_separacao);
  return frame::ResultList::of(q);
}

// The scanned barcode is used directly as the cart id (id_separacao). ANDAMENTO is TRUNC(100 -
// missing / read * 100) followed by "%". For example, 40 read with 10 unchecked gives "75%".
frame::ResultList TPicking::GetCarrinho(const std::string& codbar) {
  frame::Query& q = query(picking::tCarrinho);
  bind_number(q, "id_separacao", codbar);
  return frame::ResultList::of(q);
}

// Here the scanned barcode is taken as a pallet id, so one scan can return several carts.
frame::ResultList TPicking::GetCarrinhoPallet(const std::string& codbar) {
  frame::Query& q = query(picking::tCarrinhoPallet);
  bind_number(q, "id_pallet", codbar);
  return frame::ResultList::of(q);
}

// Returns every item of the cart along with its reservation flag, in picking order.
frame::ResultList TPicking::GetItensCarrinho(const std::string& id_carrinho) {
  frame::Query& q = query(picking::tItensCarrinho);
  bind_number(q, "id_separacao", id_carrinho);
  return frame::ResultList::of(q);
}

// Returns the cart's items summed by product and delivery group, not by order item, which is why
// the per-item ids come back NULL.
frame::ResultList TPicking::GetItensCarrinhoAgrupado(const std::string& id_carrinho) {
  frame::Query& q = query(picking::tItensCarrinhoAgrupado);
  bind_number(q, "id_separacao", id_carrinho);
  return frame::ResultList::of(q);
}

// Both values are bound as numbers. :id_separacao picks the cart inside kItensBase, and
// :sequencial_produto narrows the result to a single product.
frame::ResultList TPicking::GetItensCarrinhoPendente(const std::string& id_carrinho,
                                                     const std::string& sequencial_produto) {
  frame::Query& q = query(picking::tItensCarrinhoPendente);
  bind_number(q, "id_separacao", id_carrinho);
  bind_number(q, "sequencial_produto", sequencial_produto);
  return frame::ResultList::of(q);
}

// Unlike most getters, the item id here is converted through number_or_zero with the regional
// settings rather than through bind_number.
frame::ResultList TPicking::GetItensSeparados(const std::string& id_item_carrinho) {
  frame::Query& q = query(picking::tItensSeparados);
  q.set_param("id_separacao_item",
              db::Value(picking::number_or_zero(id_item_carrinho, context_.settings.regional)));
  return frame::ResultList::of(q);
}

// A NULL code lists every occurrence type, and a given code returns at most that code's row from
// the view.
frame::ResultList TPicking::GetTiposOcorrencias(const std::string& id_ocorrencia) {
  frame::Query& q = query(picking::tTiposOcorrencias);
  bind_number(q, "codigo_ocorrencia", id_ocorrencia);
  return frame::ResultList::of(q);
}

// The cart and the item must both be given for any occurrence to match.
frame::ResultList TPicking::GetSeparacaoOcorrencia(const std::string& id_carrinho,
                                                   const std::string& id_item_carrinho) {
  frame::Query& q = query(picking::tSeparacaoOcorrencia);
  bind_number(q, "id_separacao", id_carrinho);
  bind_number(q, "id_separacao_item", id_item_carrinho);
  return frame::ResultList::of(q);
}

// Sums only the occurrences that close their item (encerra_item = 'S'). When a list id is given,
// the sum is limited to that item, and the cart must belong to the list. When the list id is
// empty, both binds are set to NULL, the first branch of the OR holds, and the sum covers the
// whole cart. :id_separacao is bound on both paths. With no match the result is 0, not NULL.
frame::ResultList TPicking::GetBuscaOcorrencia(const std::string& id_romaneio_separacao,
                                               const std::string& id_carrinho,
                                               const std::string& id_item_carrinho) {
  frame::Query& q = query(picking::tBuscaOcorrencias);
  if (!id_romaneio_separacao.empty()) {
    bind_number(q, "id_romaneio_separacao", id_romaneio_separacao);
    bind_number(q, "id_separacao_item", id_item_carrinho);
  } else {
    q.set_param("id_romaneio_separacao", db::Value());
    q.set_param("id_separacao_item", db::Value());
  }
  bind_number(q, "id_separacao", id_carrinho);
  return frame::ResultList::of(q);
}

// Returns every check record of the cart, in the order it was created.
frame::ResultList TPicking::GetConferenciaCarrinho(const std::string& id_carrinho) {
  frame::Query& q = query(picking::tConferenciaCarrinho);
  bind_number(q, "id_separacao", id_carrinho);
  return frame::ResultList::of(q);
}

// Lists the lots read under the given check record.
frame::ResultList TPicking::GetConferenciaItem(const std::string& id_separacao_conferencia) {
  frame::Query& q = query(picking::tConferenciaItem);
  bind_number(q, "id_separacao_conferencia", id_separacao_conferencia);
  return frame::ResultList::of(q);
}

// The scanned code is tried three ways and the results are combined with UNION, which drops
// duplicate rows. Type 0 readings match the lot's box number. Type 1 readings match their EAN, but
// only if not yet checked, and their QUANTIDADE_AGRUPADA is the sum of every reading of that lot.
// Type 2 readings match the weight label of products that use it. Any branch can add rows for the
// same code.
frame::ResultList TPicking::GetConferenciaPorLeitura(const std::string& id_separacao,
                                                     const std::string& numero_caixa) {
  frame::Query& q = query(picking::tConferenciaPorLeitura);
  q.set_param("numero_caixa", db::Value(numero_caixa));
  bind_number(q, "id_separacao", id_separacao);
  return frame::ResultList::of(q);
}

// Returns each row with the pallet's total weight and quantity. The window is partitioned and
// ordered by the same ID_PALLET, so every row in a partition is a peer and the running SUM equals
// the whole pallet's total. PESO_RESTANTE subtracts only that row's read weight. For example, lots
// of 100 and 50 kg with 30 kg read on the row give a total of 150 and a remainder of 120.
frame::ResultList TPicking::GetExpedirCarrinho(const std::string& id_carrinho) {
  frame::Query& q = query(picking::tExpedirCarrinho);
  q.set_param("id_separacao",
              db::Value(picking::number_or_zero(id_carrinho, context_.settings.regional)));
  return frame::ResultList::of(q);
}

}  // namespace services
