// TExpedicao: what a receiving terminal reads before and while it receives —
// the products and entry forms an order expects, destinations and their
// progress, tracked carcass items, suppliers' label layouts and material
// codes, company and terminal settings, box numbers and sequence values.
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "frame/sequence_name.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

namespace {

using db::Value;
using expedicao::opened;

// Columns a programmed product and a scale entry-form row share; `rip` is
// the row that programs the product.
#define RECEPCAO_PRODUTO_COLUNAS(rip)                                                              \
  "       " rip ".ID_RECEPCAO_PRODUTO, P.SEQUENCIAL_PRODUTO, " rip                                 \
  ".CODIGO_ALMOXARIFADO,\n"                                                                        \
  "       " rip ".ID_DESTINO_RECEPCAO_PRODUTO, " rip                                               \
  ".FORMA_ENTRADA,\n"                                                                              \
  "       " rip ".ID_CATEGORIA_RECEPCAO_PRODUTO, " rip ".ID_TABELA_PCP, " rip                      \
  ".PROGRAMA_QUANTIDADE,\n"                                                                        \
  "       " rip ".QUANTIDADE_PROGRAMADA, NVL(RP.PALETIZAR, 0) PALETIZAR, " rip                     \
  ".IMPRIMIR_ETIQUETA,\n"                                                                          \
  "       " rip ".GANCHEIRA, " rip                                                                 \
  ".QUANTIDADE_GANCHEIRA, P.DESCRICAO, P.CODIGO_PRODUTO,\n"                                        \
  "       P.PERMITE_PESO_PADRAO, P.TIPO_PESO_PADRAO, NVL(P.PESO_BRUTO * 0.15,0) PESO_MINIMO,\n"    \
  "       P.PESO_LIQUIDO,\n"                                                                       \
  "       ZENDA_VEN.PKG_RECEPCAO_ITEM_PROGRAMADO.TARA_PRODUTO(RP.CODIGO_EMPRESA,"                  \
  " P.SEQUENCIAL_PRODUTO, 1, DECODE(NVL(" rip ".GANCHEIRA,0), 1, NVL(" rip                         \
  ".QUANTIDADE_GANCHEIRA, 1), 1)) TARA_PRODUTO,\n"                                                 \
  "       ZENDA_VEN.PKG_RECEPCAO_ITEM_PROGRAMADO.TARA_PRODUTO(RP.CODIGO_EMPRESA,"                  \
  " P.SEQUENCIAL_PRODUTO, 1, DECODE(NVL(" rip ".GANCHEIRA,0), 1, NVL(" rip                         \
  ".QUANTIDADE_GANCHEIRA, 1), 1), 'E') TARA_EMBALAGEM,\n"                                          \
  "       ZENDA_VEN.PKG_RECEPCAO_ITEM_PROGRAMADO.TARA_PRODUTO(RP.CODIGO_EMPRESA,"                  \
  " P.SEQUENCIAL_PRODUTO, 1, DECODE(NVL(" rip ".GANCHEIRA,0), 1, NVL(" rip                         \
  ".QUANTIDADE_GANCHEIRA, 1), 1), 'C') TARA_CAIXA,\n"                                              \
  "       C.CODIGO_CATEGORIA, C.DESCRICAO DESCRICAO_CATEGORIA, P.ID_IDIOMA_ETIQUETA,\n"            \
  "       DECODE(L.ORIGEM, 'T', PM.ID_LAYOUT_TENDAL_RECEPCAO, NVL(PM.ID_LAYOUT_TESTEIRA_RECEPCAO," \
  " P.ID_LAYOUT_TEST_PADRAO)) ID_LAYOUT_ETIQUETA,\n"                                               \
  "       PP.LAYOUT_GANCHEIRA ID_LAYOUT_GANCHEIRA, P.FORMA_MOVIMENTACAO, L.ORIGEM ORIGEM_LINHA,\n" \
  "       CASE WHEN EXISTS (SELECT 1 FROM ZENDA_VEN.COMPOSICAO CO\n"                               \
  "                          WHERE CO.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)\n"                \
  "            THEN 1 ELSE 0 END POSSUI_COMPOSICAO,\n"                                             \
  "       0 ORDEM, P.VARIACAO_PESO_PADRAO_MINIMO, P.VARIACAO_PESO_PADRAO_MAXIMO,"                  \
  " P.DIAS_VALIDADE,\n"

// Closing column fragment of both product branches, placed after each branch's own
// TIPO_PALLET/ID_MODELO_PALLET/IGNORAR_PESO_PADRAO trio. It has no trailing comma, so it must be
// the last column before FROM. UNION matches columns by position, so any column added here or in
// RECEPCAO_PRODUTO_COLUNAS also needs a literal at the same spot in the positional "OUTROS"
// branch. Today that gives 42 columns per branch, with ORDEM as the 32nd. QUANTIDADE_CAIXA_PALLET
// falls back to 1 when the product leaves it null.
#define RECEPCAO_PRODUTO_FINAL                                              \
  "       P.UTILIZA_ATUALIZACAO_ETQ_RECP, PP.DESMONTAR_PALLET_LER_ETQ_EXP," \
  " P.CODIGO_UNIDADE_MEDIDA,\n"                                             \
  "       NVL(P.QUANTIDADE_CAIXA_PALLET,1) QUANTIDADE_CAIXA_PALLET\n"

// Tables that follow the programming row and RP in each product branch's FROM list; the fragment
// before it ends in "RP," so no comma is added here. M is an inner join, so a product whose
// CODIGO_MATERIAL has no MATERIAL row drops out of the result.
#define RECEPCAO_PRODUTO_TABELAS                                                               \
  "       ZENDA_VEN.PRODUTO P, ZENDA_MAT.MATERIAL M, ZENDA_VEN.LINHA L, ZENDA_VEN.PARAMETROS " \
  "PM,\n"                                                                                      \
  "       ZENDA_PCP.PARAMETROS PP, ZENDA_VEN.CATEGORIA_RECEPCAO_PRODUTO C\n"

// Conditions that begin with AND, so they can only follow a WHERE that already has a condition.
// Products must have MOVIMENTACAO_PRODUCAO 'A' and a matching line. Both parameter tables are tied
// to the order's company. The category is an outer join on the programming row, so an
// uncategorised row still appears with null category columns. The scale-row branch has no other
// condition on P, which is what makes every production-moved product appear there.
#define RECEPCAO_PRODUTO_JUNCOES(rip)                \
  "   AND P.MOVIMENTACAO_PRODUCAO = 'A'\n"           \
  "   AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"   \
  "   AND L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA\n" \
  "   AND PM.CODIGO_EMPRESA = RP.CODIGO_EMPRESA\n"   \
  "   AND PP.CODIGO_EMPRESA = RP.CODIGO_EMPRESA\n"   \
  "   AND C.ID_CATEGORIA_RECEPCAO_PRODUTO(+) = " rip ".ID_CATEGORIA_RECEPCAO_PRODUTO\n"

// What an order expects on one day: its due programmed products; for an
// order that counts entry forms with a scale row, every product moved by
// production under that row; and an "OUTROS" row for its reader row.
const frame::QueryDef& tProdutoProgramado = expedicao::queries().add({
    .name = "tProdutoProgramado",
    .sql =
        "SELECT * FROM (\n"
        "SELECT RIP.ID_RECEPCAO_ITEM_PROGRAMADO,\n" RECEPCAO_PRODUTO_COLUNAS(
            "RIP") "       RP.TIPO_PALLET, RP.ID_MODELO_PALLET, "
                   "RIP.IGNORAR_PESO_PADRAO,\n" RECEPCAO_PRODUTO_FINAL
                   "  FROM ZENDA_VEN.RECEPCAO_ITEM_PROGRAMADO RIP, ZENDA_VEN.RECEPCAO_PRODUTO "
                   "RP,\n" RECEPCAO_PRODUTO_TABELAS
                   " WHERE RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
                   "   AND RIP.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO\n"
                   "   AND TRUNC(NVL(RIP.DATA_RECEPCAO, RP.DATA_RECEPCAO)) = "
                   "TRUNC(:DATA_RECEPCAO)\n"
                   "   AND NVL(RIP.DATA_RECEPCAO, RP.DATA_RECEPCAO) <= SYSDATE\n"
                   "   AND P.SEQUENCIAL_PRODUTO = "
                   "RIP.SEQUENCIAL_PRODUTO\n" RECEPCAO_PRODUTO_JUNCOES(
                       "RIP") "UNION\n"
                              "SELECT RFE.ID_RECEPCAO_FORMA_ENTRADA,\n" RECEPCAO_PRODUTO_COLUNAS(
                                  "RFE") "       'E' TIPO_PALLET, 0 ID_MODELO_PALLET, 0 "
                                         "IGNORAR_PESO_PADRAO,\n" RECEPCAO_PRODUTO_FINAL
                                         "  FROM ZENDA_VEN.RECEPCAO_FORMA_ENTRADA RFE, "
                                         "ZENDA_VEN.RECEPCAO_PRODUTO RP,\n" RECEPCAO_PRODUTO_TABELAS
                                         " WHERE RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
                                         "   AND NVL(RP.UTILIZA_RECEPCAO_FORMA_ENTRADA,0) = 1\n"
                                         "   AND TRUNC(RP.DATA_RECEPCAO) = TRUNC(:DATA_RECEPCAO)\n"
                                         "   AND RP.DATA_RECEPCAO <= SYSDATE\n"
                                         "   AND RFE.ID_RECEPCAO_FORMA_ENTRADA = (SELECT "
                                         "MIN(X.ID_RECEPCAO_FORMA_ENTRADA)\n"
                                         "          FROM ZENDA_VEN.RECEPCAO_FORMA_ENTRADA X\n"
                                         "         WHERE X.ID_RECEPCAO_PRODUTO = "
                                         "RP.ID_RECEPCAO_PRODUTO AND X.FORMA_ENTRADA = "
                                         "'B')\n" RECEPCAO_PRODUTO_JUNCOES(
                                             "RFE") "UNION\n"
                                                    "SELECT RFE.ID_RECEPCAO_FORMA_ENTRADA, "
                                                    "RFE.ID_RECEPCAO_PRODUTO, 0, "
                                                    "RFE.CODIGO_ALMOXARIFADO,\n"
                                                    "       RFE.ID_DESTINO_RECEPCAO_PRODUTO, "
                                                    "RFE.FORMA_ENTRADA,\n"
                                                    "       RFE.ID_CATEGORIA_RECEPCAO_PRODUTO, "
                                                    "RFE.ID_TABELA_PCP, RFE.PROGRAMA_QUANTIDADE,\n"
                                                    "       RFE.QUANTIDADE_PROGRAMADA, 0, 0, 0, 0, "
                                                    "'OUTROS', NULL, 0, NULL, 0, 0, 0, 0, 0,\n"
                                                    "       NULL, NULL, NULL, NULL, NULL, NULL, "
                                                    "NULL, 0, 1, 0, 0, 0, 'E', 0, 0, 0, 0, NULL, "
                                                    "1\n"
                                                    "  FROM ZENDA_VEN.RECEPCAO_FORMA_ENTRADA RFE\n"
                                                    " WHERE RFE.ID_RECEPCAO_FORMA_ENTRADA = "
                                                    "(SELECT MIN(X.ID_RECEPCAO_FORMA_ENTRADA)\n"
                                                    "          FROM "
                                                    "ZENDA_VEN.RECEPCAO_FORMA_ENTRADA X\n"
                                                    "         WHERE X.ID_RECEPCAO_PRODUTO = "
                                                    ":ID_RECEPCAO_PRODUTO AND X.FORMA_ENTRADA = "
                                                    "'L')\n"
                                                    ") T ORDER BY T.ORDEM, T.DESCRICAO",
});

#undef RECEPCAO_PRODUTO_COLUNAS
#undef RECEPCAO_PRODUTO_FINAL
#undef RECEPCAO_PRODUTO_TABELAS
#undef RECEPCAO_PRODUTO_JUNCOES

// Entry forms an order uses on a day, drawn from its programmed items and its entry-form rows.
// GROUP BY leaves one row per form. POSSUI_COMPOSICAO is 1 when any programmed item of that form
// has a COMPOSICAO row; entry-form rows always contribute 0. The labels map L, P and B, and every
// other code, including null, becomes 'Manual'. ORDER BY 2 sorts by that label. Only the
// entry-form branch also requires the order date not to be in the future.
const frame::QueryDef& tFormaEntradaRecepcao = expedicao::queries().add({
    .name = "tFormaEntradaRecepcao",
    .sql =
        "SELECT X.FORMA_ENTRADA,\n"
        "       DECODE(X.FORMA_ENTRADA, 'L', 'Leitor', 'P', 'Peso Padrão', 'B', 'Balança',"
        " 'Manual') DESCRICAO_FORMA_ENTRADA,\n"
        "       MAX(X.POSSUI_COMPOSICAO) POSSUI_COMPOSICAO\n"
        "  FROM (SELECT RIP.FORMA_ENTRADA,\n"
        "               CASE WHEN EXISTS (SELECT 1 FROM ZENDA_VEN.COMPOSICAO CO\n"
        "                                  WHERE CO.SEQUENCIAL_PRODUTO = RIP.SEQUENCIAL_PRODUTO)\n"
        "                    THEN 1 ELSE 0 END POSSUI_COMPOSICAO\n"
        "          FROM ZENDA_VEN.RECEPCAO_ITEM_PROGRAMADO RIP, ZENDA_VEN.RECEPCAO_PRODUTO RP\n"
        "         WHERE RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "           AND RIP.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO\n"
        "           AND TRUNC(NVL(RIP.DATA_RECEPCAO, RP.DATA_RECEPCAO)) = TRUNC(:DATA_RECEPCAO)\n"
        "        UNION ALL\n"
        "        SELECT RFE.FORMA_ENTRADA, 0\n"
        "          FROM ZENDA_VEN.RECEPCAO_FORMA_ENTRADA RFE, ZENDA_VEN.RECEPCAO_PRODUTO RP\n"
        "         WHERE RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "           AND RFE.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO\n"
        "           AND TRUNC(RP.DATA_RECEPCAO) = TRUNC(:DATA_RECEPCAO)\n"
        "           AND RP.DATA_RECEPCAO <= SYSDATE) X\n"
        " GROUP BY X.FORMA_ENTRADA\n"
        " ORDER BY 2",
});

// Destinations for an order, entry form and day. A SEQUENCIAL_PRODUTO of 0 drops the product
// filter, but that filter exists only in the programmed-item branch. DISTINCT runs over every
// column, so one destination repeats once per distinct production table, hook flag or print flag.
// total_destinos is computed outside T, so it counts the rows left after DISTINCT. Stock type 'P'
// with table 12 shows "OP 12"; other types show the chamber name, else the destination's. to_char
// with '00' without fm keeps a sign position, so id 5 prints as " 05".
const frame::QueryDef& qDestinoRecepcao = expedicao::queries().add({
    .name = "qDestinoRecepcao",
    .sql =
        "SELECT T.*, count(1) over()  total_destinos FROM (\n"
        "SELECT DISTINCT d.ID_DESTINO_RECEPCAO_PRODUTO,\n"
        "       decode ( d.tipo_estoque , 'P' , 'OP ' || rip.id_tabela_pcp , nvl( c.descricao ,"
        " d.descricao ) ) descricao_estoque,\n"
        "       d.TIPO_ESTOQUE, rip.ID_TABELA_PCP, rip.GANCHEIRA, rip.IMPRIMIR_ETIQUETA,\n"
        "       decode ( rip.gancheira , 1 , rip.quantidade_gancheira , 1 ) quantidade_gancheira,\n"
        "       d.ID_ENDERECO_ALMOXARIFADO,\n"
        "       to_char(d.id_endereco_almoxarifado,'00') || ' - ' || e.descricao "
        "descricao_endereco,\n"
        "       d.PERMITE_INFORMAR_ENDERECO, d.ID_CAMARA,\n"
        "       to_char(d.id_camara,'00') || ' - ' || c.descricao descricao_Camara\n"
        "  FROM (SELECT r.ID_DESTINO_RECEPCAO_PRODUTO, r.ID_TABELA_PCP, r.GANCHEIRA,\n"
        "               r.IMPRIMIR_ETIQUETA, r.QUANTIDADE_GANCHEIRA\n"
        "          FROM ZENDA_VEN.RECEPCAO_ITEM_PROGRAMADO r, ZENDA_VEN.RECEPCAO_PRODUTO rp\n"
        "         WHERE rp.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "           AND r.ID_RECEPCAO_PRODUTO = rp.ID_RECEPCAO_PRODUTO\n"
        "           AND r.FORMA_ENTRADA = :FORMA_ENTRADA\n"
        "           AND TRUNC(NVL(r.DATA_RECEPCAO, rp.DATA_RECEPCAO)) = TRUNC(:DATA_RECEPCAO)\n"
        "           AND (:SEQUENCIAL_PRODUTO = 0 OR r.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)\n"
        "        UNION ALL\n"
        "        SELECT f.ID_DESTINO_RECEPCAO_PRODUTO, f.ID_TABELA_PCP, f.GANCHEIRA,\n"
        "               f.IMPRIMIR_ETIQUETA, f.QUANTIDADE_GANCHEIRA\n"
        "          FROM ZENDA_VEN.RECEPCAO_FORMA_ENTRADA f, ZENDA_VEN.RECEPCAO_PRODUTO rp\n"
        "         WHERE rp.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "           AND f.ID_RECEPCAO_PRODUTO = rp.ID_RECEPCAO_PRODUTO\n"
        "           AND f.FORMA_ENTRADA = :FORMA_ENTRADA\n"
        "           AND TRUNC(rp.DATA_RECEPCAO) = TRUNC(:DATA_RECEPCAO)) rip,\n"
        "       ZENDA_VEN.DESTINO_RECEPCAO_PRODUTO d, zenda_mat.camara c,\n"
        "       zenda_mat.endereco_almoxarifado e\n"
        " WHERE d.ID_DESTINO_RECEPCAO_PRODUTO = rip.ID_DESTINO_RECEPCAO_PRODUTO\n"
        "   AND c.id_camara(+) = d.id_camara\n"
        "   AND e.id_endereco_almoxarifado(+) = d.id_endereco_almoxarifado) T\n"
        " ORDER BY T.DESCRICAO_ESTOQUE",
});

// Programmed quantity of one destination and the boxes received for it on
// the day (for one production table when asked).
const frame::QueryDef& qTotalDestinoRecepcao = expedicao::queries().add({
    .name = "qTotalDestinoRecepcao",
    .sql =
        "SELECT :ID_DESTINO_RECEPCAO_PRODUTO ID_DESTINO_RECEPCAO_PRODUTO, "
        "Q.QUANTIDADE_PROGRAMADA,\n"
        "       (SELECT COUNT(1)\n"
        "          FROM zenda_ven.item_recepcao_produto i, zenda_pcp.lote_entrada le,\n"
        "               zenda_pec.pesagem_desossa pd, zenda_pcp.ordem_producao op\n"
        "         WHERE i.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "           AND TRUNC(i.DATA_RECEPCIONADA) = TRUNC(:DATA_RECEPCAO)\n"
        "           AND i.FORMA_ENTRADA = :FORMA_ENTRADA\n"
        "           AND i.ID_DESTINO_RECEPCAO_PRODUTO = :ID_DESTINO_RECEPCAO_PRODUTO\n"
        "           AND le.ID_ITEM_RECEPCAO_PRODUTO = i.ID_ITEM_RECEPCAO_PRODUTO\n"
        "           AND pd.ID_LOTE_ENTRADA(+) = le.ID_LOTE_ENTRADA\n"
        "           AND op.ID_ORDEM_PRODUCAO(+) = pd.ID_ORDEM_PRODUCAO\n"
        "           AND (:ID_TABELA_PCP = 0 OR op.ID_TABELA_PCP = :ID_TABELA_PCP))"
        " QTDE_PRODUZIDA_RECEPCAO\n"
        "  FROM (SELECT SUM(NVL(X.QUANTIDADE_PROGRAMADA, 0)) QUANTIDADE_PROGRAMADA\n"
        "          FROM (SELECT DISTINCT 'P' ORIGEM, r.ID_RECEPCAO_ITEM_PROGRAMADO ID,\n"
        "                       r.QUANTIDADE_PROGRAMADA\n"
        "                  FROM ZENDA_VEN.RECEPCAO_ITEM_PROGRAMADO r, ZENDA_VEN.RECEPCAO_PRODUTO "
        "rp\n"
        "                 WHERE rp.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "                   AND r.ID_RECEPCAO_PRODUTO = rp.ID_RECEPCAO_PRODUTO\n"
        "                   AND r.ID_DESTINO_RECEPCAO_PRODUTO = :ID_DESTINO_RECEPCAO_PRODUTO\n"
        "                   AND r.FORMA_ENTRADA = :FORMA_ENTRADA\n"
        "                   AND TRUNC(NVL(r.DATA_RECEPCAO, rp.DATA_RECEPCAO)) = "
        "TRUNC(:DATA_RECEPCAO)\n"
        "                   AND (:ID_TABELA_PCP = 0 OR nvl(r.id_tabela_pcp ,0) = :ID_TABELA_PCP)\n"
        "                   AND NVL(r.QUANTIDADE_PROGRAMADA, 0) > 0\n"
        "                UNION\n"
        "                SELECT DISTINCT 'F', f.ID_RECEPCAO_FORMA_ENTRADA, "
        "f.QUANTIDADE_PROGRAMADA\n"
        "                  FROM ZENDA_VEN.RECEPCAO_FORMA_ENTRADA f\n"
        "                 WHERE f.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "                   AND f.ID_DESTINO_RECEPCAO_PRODUTO = :ID_DESTINO_RECEPCAO_PRODUTO\n"
        "                   AND f.FORMA_ENTRADA = :FORMA_ENTRADA\n"
        "                   AND (:ID_TABELA_PCP = 0 OR nvl(f.id_tabela_pcp ,0) = :ID_TABELA_PCP)\n"
        "                   AND NVL(f.QUANTIDADE_PROGRAMADA, 0) > 0) X) Q\n"
        " WHERE Q.QUANTIDADE_PROGRAMADA > 0",
});

// Tracked carcass items of one order, with product, species, age, breed and disqualification
// reason. Product and species are inner joins, so an item lacking either is left out; age, breed
// and reason are outer joins. QTD_IMPORTADO is a window sum repeated on every row, counting the
// returned rows whose ORIGEM is 'I'. sexo_descricao gives 'FEMEA' only for species sex 'F';
// anything else, null included, gives 'MACHO'. Rows come in slaughter sequence, then side, then
// product.
const frame::QueryDef& qRecepcaoProdutosRastreeados = expedicao::queries().add({
    .name = "qRecepcaoProdutosRastreeados",
    .sql =
        "SELECT item.ID_RECEPCAO_ITEM_RASTREADO, item.ID_RECEPCAO_PRODUTO, item.SEQUENCIA_ABATE,\n"
        "       item.BANDA, item.DIA, item.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO,\n"
        "       p.DESCRICAO DESCRICAO_PRODUTO, item.SIF,\n"
        "       to_date(item.data_abate,'dd/mm/yyyy')data_abate, item.ID_ESPECIE,\n"
        "       especie_gado.DESCRICAO ESPECIE_GADO_DESCRICAO,\n"
        "       especie_gado.SEXO ESPECIE_GADO_SEXO,\n"
        "       decode(especie_gado.sexo,'F','FEMEA','MACHO')sexo_descricao, item.SEXO,\n"
        "       item.ID_IDADE, idade.CODIGO_IDADE, idade.DESCRICAO IDADE_DESCRICAO,\n"
        "       item.VALOR_PH, item.ID_RACA, raca.CODIGO_RACA, raca.DESCRICAO DESCRICAO_RACA,\n"
        "       item.MATURACAO_SANITARIA, item.RESULTADO_CLASSIFICACAO,\n"
        "       item.MOTIVO_DESCLASSIFICACAO, m.DESCRICAO DESCLASSIFICACAO_DESCRICAO,\n"
        "       item.ID_CONSISTENCIA_ITEM_RECEPCAO, item.ORIGEM,\n"
        "       SUM(CASE WHEN item.ORIGEM = 'I' THEN 1 ELSE 0 END) OVER () QTD_IMPORTADO\n"
        "  FROM zenda_pcp.recepcao_item_rastreado item, zenda_ven.produto p,\n"
        "       zenda_pec.especie_gado especie_gado, zenda_pec.idade idade, zenda_pec.raca raca,\n"
        "       zenda_pec.motivo_desclassificacao m\n"
        " WHERE item.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "   AND p.SEQUENCIAL_PRODUTO = item.SEQUENCIAL_PRODUTO\n"
        "   AND especie_gado.ID_ESPECIE_GADO = item.ID_ESPECIE\n"
        "   AND idade.ID_IDADE(+) = item.ID_IDADE\n"
        "   AND raca.ID_RACA(+) = item.ID_RACA\n"
        "   AND m.SIGLA(+) = item.MOTIVO_DESCLASSIFICACAO\n"
        " ORDER BY item.SEQUENCIA_ABATE, item.BANDA, item.SEQUENCIAL_PRODUTO",
});

// Tracked items of one order for display, optionally narrowed to one product (0 means all).
// descricao_documento uses the item's own type and document, falling back to the order's
// certificate type and number separately for each part. The SIF, lot and production-date columns
// are ready-made label texts built by concatenation; the date is fixed to DD/MM/YYYY.
const frame::QueryDef& tProdutoRastreado = expedicao::queries().add({
    .name = "tProdutoRastreado",
    .sql =
        "SELECT i.SIF, 'SIF' || ' ' || i.sif descricao_sif, i.ID_RECEPCAO_ITEM_RASTREADO, i.TIPO,\n"
        "       i.DOCUMENTO,\n"
        "       nvl(i.tipo ,r.tipo_certificado) || ' ' || nvl(i.documento, r.certificado_sanitario)"
        " descricao_documento,\n"
        "       i.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO,\n"
        "       i.DATA_VALIDADE, i.DATA_PRODUCAO, i.LOTE,\n"
        "       'Lote: ' || '-' || i.lote descricao_lote,\n"
        "       'Data Produção: ' || to_char(i.data_producao, 'DD/MM/YYYY' )"
        " descricao_data_producao\n"
        "  FROM zenda_pcp.recepcao_item_rastreado i, zenda_ven.recepcao_produto r,\n"
        "       zenda_ven.produto p\n"
        " WHERE i.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "   AND r.ID_RECEPCAO_PRODUTO = i.ID_RECEPCAO_PRODUTO\n"
        "   AND p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
        "   AND (:SEQUENCIAL_PRODUTO = 0 OR i.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)",
});

// Programmed weight and volume of one tracked item beside what has been received against it,
// summed over item_recepcao_produto rows that point to the item. Before any row is received, SUM
// over nothing yields NULL rather than 0 for PESO_RECEBIDO and VOLUME_RECEBIDO. The inner joins to
// product and order mean an item with no matching product or order returns no row at all.
const frame::QueryDef& tRecepcaoItemRastreado = expedicao::queries().add({
    .name = "tRecepcaoItemRastreado",
    .sql = "SELECT i.PESO PESO_PROGRAMADO, i.QUANTIDADE VOLUME_PROGRAMADO,\n"
           "       (SELECT SUM(it.PESO) FROM zenda_ven.item_recepcao_produto it\n"
           "         WHERE it.ID_RECEPCAO_ITEM_RASTREADO = i.ID_RECEPCAO_ITEM_RASTREADO) "
           "PESO_RECEBIDO,\n"
           "       (SELECT SUM(it.QUANTIDADE) FROM zenda_ven.item_recepcao_produto it\n"
           "         WHERE it.ID_RECEPCAO_ITEM_RASTREADO = i.ID_RECEPCAO_ITEM_RASTREADO)"
           " VOLUME_RECEBIDO,\n"
           "       p.PESO_LIQUIDO\n"
           "  FROM zenda_pcp.recepcao_item_rastreado i, zenda_ven.produto p,\n"
           "       zenda_ven.recepcao_produto r\n"
           " WHERE i.ID_RECEPCAO_ITEM_RASTREADO = :ID_RECEPCAO_ITEM_RASTREADO\n"
           "   AND p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO\n"
           "   AND r.ID_RECEPCAO_PRODUTO = i.ID_RECEPCAO_PRODUTO",
});

// Field map of a supplier label layout for one barcode length: each field's position, size, format
// and decimals, plus the view's description and default format for that field. Grouping by every
// selected column acts as DISTINCT, collapsing repeats the join to the view could produce. The
// join to the layout header only requires the header to exist. A layout with no fields for the
// given length returns no rows.
const frame::QueryDef& tEtiquetaFornecedor = expedicao::queries().add({
    .name = "tEtiquetaFornecedor",
    .sql =
        "SELECT c.ID_LAYOUT_ETIQUETA_TERC_CAMPOS, v.DESCRICAO, c.TAMANHO_CODBAR, c.POSICAO,\n"
        "       c.TAMANHO, c.FORMATO, c.CASAS_DECIMAIS, v.FORMATO_PADRAO, c.CAMPO\n"
        "  FROM ZENDA_VEN.LAYOUT_ETIQUETA_TERC_CAMPOS c, ZENDA_VEN.LAYOUT_ETIQUETA_TERCEIROS l,\n"
        "       ZENDA_VEN.V_ETIQUETA_TERCEIROS_CAMPOS v\n"
        " WHERE l.ID_LAYOUT_ETIQUETA_TERCEIROS = c.ID_LAYOUT_ETIQUETA_TERCEIROS\n"
        "   AND c.ID_LAYOUT_ETIQUETA_TERCEIROS = :ID_LAYOUT\n"
        "   AND c.TAMANHO_CODBAR = :TAMANHO_CODBAR\n"
        "   AND v.CAMPO = c.CAMPO\n"
        " GROUP BY c.ID_LAYOUT_ETIQUETA_TERC_CAMPOS, v.DESCRICAO, c.TAMANHO_CODBAR, c.POSICAO,\n"
        "       c.TAMANHO, c.FORMATO, c.CASAS_DECIMAIS, v.FORMATO_PADRAO, c.CAMPO\n"
        " ORDER BY c.TAMANHO_CODBAR, c.CAMPO",
});

// Maps a supplier's material code to internal products through the shared material. Several
// products on one material give several rows, ascending, so the first row is the lowest
// SEQUENCIAL_PRODUTO. An unmapped code gives no rows.
const frame::QueryDef& tDeParaMaterialFornecedor = expedicao::queries().add({
    .name = "tDeParaMaterialFornecedor",
    .sql = "SELECT p.SEQUENCIAL_PRODUTO\n"
           "  FROM ZENDA_VEN.PRODUTO p, ZENDA_MAT.MATERIAL m, ZENDA_MAT.MATERIAL_FORNECEDOR mf\n"
           " WHERE m.CODIGO_MATERIAL = p.CODIGO_MATERIAL\n"
           "   AND mf.CODIGO_MATERIAL = m.CODIGO_MATERIAL\n"
           "   AND mf.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
           "   AND mf.CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR\n"
           " ORDER BY p.SEQUENCIAL_PRODUTO",
});

// Sales settings of one company. NUMERO_LOTE comes from a parametro_lote row with origin 'T',
// stock operation 'S' and operation 'PR'. ROWNUM = 1 keeps whichever such row Oracle reads first,
// and the value is null when none exists. ATIVAR_PESO_PALLET_EXPEDICAO reads 0 when unset.
const frame::QueryDef& tParametrosVenda = expedicao::queries().add({
    .name = "tParametrosVenda",
    .sql = "SELECT p.UTILIZA_LAYOUT_CARNE_OSSO_EXP, p.LAYOUT_CLIENTE_CARNE_OSSO,\n"
           "       (SELECT pl.NUMERO_LOTE FROM zenda_pcp.parametro_lote pl\n"
           "         WHERE pl.CODIGO_EMPRESA = p.CODIGO_EMPRESA AND pl.ORIGEM = 'T'\n"
           "           AND pl.OPERACAO_ESTOQUE = 'S' AND pl.OPERACAO = 'PR' AND ROWNUM = 1) "
           "NUMERO_LOTE,\n"
           "       p.IMPRIME_ETQ_CLIENTE_EXPEDICAO,\n"
           "       NVL(p.ATIVAR_PESO_PALLET_EXPEDICAO, 0) ATIVAR_PESO_PALLET_EXPEDICAO\n"
           "  FROM zenda_ven.parametros p\n"
           " WHERE p.codigo_empresa = :codigo_empresa",
});

// Draws one value of the box-number sequence for each row it returns.
const frame::QueryDef& qNumeroCaixa = expedicao::queries().add({
    .name = "qNumeroCaixa",
    .sql =
        "SELECT DECODE(p.formato_numero_caixa, NULL,"
        " to_char(zenda_pcp.sq_numero_caixa.nextval,'fm00000000'),"
        " to_char(zenda_pcp.sq_numero_caixa.nextval,p.formato_numero_caixa)) ||\n"
        "       DECODE(p.imprime_empresa, 1, to_char(p.codigo_empresa,'fm000'), '') NUMERO_CAIXA\n"
        "  FROM zenda_pcp.parametro_numero_etiqueta p\n"
        " WHERE p.codigo_empresa = :codigo_empresa",
});

}  // namespace

// Binds the order and the day for tProdutoProgramado. The statement compares TRUNC of both sides,
// so any time of day in the text does not narrow the match. Programmed items whose effective date
// lies in the future are still excluded.
frame::ResultList TExpedicao::GetProdutoProgramado(std::int64_t id_recepcao,
                                                   const std::string& data_recepcao) {
  frame::Query& q = query(tProdutoProgramado);
  // The same bind name appears in all three UNION branches, so this one call serves every use of
  // the order id, including the subquery that picks the reader row.
  q.set_param("ID_RECEPCAO_PRODUTO", Value(id_recepcao));
  q.set_param("DATA_RECEPCAO", Value(date_text(data_recepcao)));
  // Rows sort by ORDEM, then DESCRICAO. Product rows carry ORDEM 0 and the "OUTROS" reader row
  // carries 1, so that row always comes after every product. In branches two and three the first
  // column, named ID_RECEPCAO_ITEM_PROGRAMADO, actually holds an entry-form id.
  return opened(q);
}

// Uses a statement declared with the other expedicao queries. The product is bound under
// SEQUENCIAL_PRODUTO_ORIGEM. Rows of GetProdutoProgramado flag with POSSUI_COMPOSICAO whether that
// product has COMPOSICAO rows.
frame::ResultList TExpedicao::GetProdutoProgramadoComposicao(std::int64_t sequencial_produto) {
  frame::Query& q = query(expedicao::qProdutoProgramadoComposicao);
  q.set_param("SEQUENCIAL_PRODUTO_ORIGEM", Value(sequencial_produto));
  return opened(q);
}

// Same two bindings as GetProdutoProgramado, and the same day rule: the date is matched by TRUNC,
// so only the calendar day counts.
frame::ResultList TExpedicao::getFormaEntradaRecepcao(std::int64_t id_recepcao,
                                                      const std::string& data_recepcao) {
  frame::Query& q = query(tFormaEntradaRecepcao);
  q.set_param("ID_RECEPCAO_PRODUTO", Value(id_recepcao));
  q.set_param("DATA_RECEPCAO", Value(date_text(data_recepcao)));
  return opened(q);
}

// Ids arrive as doubles and are bound through frame::identifier_value. A sequencial_produto of 0
// lists the destinations of every product. forma_entrada is bound as given and compared exactly,
// for example 'B' for scale rows.
frame::ResultList TExpedicao::getDestinosRecepcao(double id_recepcao, double sequencial_produto,
                                                  const std::string& forma_entrada,
                                                  const std::string& data_recepcao) {
  frame::Query& q = query(qDestinoRecepcao);
  q.set_param("ID_RECEPCAO_PRODUTO", frame::identifier_value(id_recepcao));
  q.set_param("FORMA_ENTRADA", Value(forma_entrada));
  q.set_param("DATA_RECEPCAO", Value(date_text(data_recepcao)));
  q.set_param("SEQUENCIAL_PRODUTO", frame::identifier_value(sequencial_produto));
  return opened(q);
}

// The day arrives as text; it is read here with the same regional format as
// every other date of the dock, so the two reads agree on it.
frame::ResultList TExpedicao::getTotalDestinosRecepcao(double id_recepcao, double id_destino,
                                                       double id_tabela_pcp,
                                                       const std::string& forma_entrada,
                                                       const std::string& data_recepcao) {
  // An id_tabela_pcp of 0 drops the production-table filter both from the programmed sum and from
  // the received count. When the programmed sum is 0 or null, the outer WHERE removes the only
  // row, so callers get an empty result rather than a zero. Branch tags and row ids keep UNION
  // from merging equal quantities: two programmed items of 10 each stay two rows and total 20. The
  // entry-form branch is not limited by day.
  frame::Query& q = query(qTotalDestinoRecepcao);
  q.set_param("ID_RECEPCAO_PRODUTO", frame::identifier_value(id_recepcao));
  q.set_param("ID_DESTINO_RECEPCAO_PRODUTO", frame::identifier_value(id_destino));
  // With a nonzero table, a received item that has no weighing or production order gets a null
  // op.ID_TABELA_PCP from the outer joins and is not counted. Only items that have an entry lot
  // are counted at all.
  q.set_param("ID_TABELA_PCP", frame::identifier_value(id_tabela_pcp));
  q.set_param("FORMA_ENTRADA", Value(forma_entrada));
  q.set_param("DATA_RECEPCAO", Value(date_text(data_recepcao)));
  return opened(q);
}

// The order id is bound directly as an integer; no text parsing is involved here, unlike
// getProdutoRastreado.
frame::ResultList TExpedicao::getRecepcaoProdutosRastreados(std::int64_t id_recepcao) {
  frame::Query& q = query(qRecepcaoProdutosRastreeados);
  q.set_param("ID_RECEPCAO_PRODUTO", Value(id_recepcao));
  return opened(q);
}

// The order id arrives as text and is parsed as a decimal using the context's regional settings,
// so its form must follow those settings. sequencial_produto 0 lists every tracked product of the
// order.
frame::ResultList TExpedicao::getProdutoRastreado(const std::string& id_recepcao,
                                                  double sequencial_produto) {
  frame::Query& q = query(tProdutoRastreado);
  q.set_param_text("ID_RECEPCAO_PRODUTO", id_recepcao, db::DataType::Decimal,
                   context().settings.regional);
  q.set_param("SEQUENCIAL_PRODUTO", frame::identifier_value(sequencial_produto));
  return opened(q);
}

// One tracked item's programmed versus received totals. Received sums are null until the first box
// is recorded against the item.
frame::ResultList TExpedicao::GetRecepcaoItemRastreado(std::int64_t id_item_rastreado) {
  frame::Query& q = query(tRecepcaoItemRastreado);
  q.set_param("ID_RECEPCAO_ITEM_RASTREADO", Value(id_item_rastreado));
  return opened(q);
}

// Both values go through identifier_value. The barcode length picks which set of field definitions
// applies, so the same layout can decode codes of different lengths.
frame::ResultList TExpedicao::getEtiquetaFornecedor(double id_layout, double tamanho_codbar) {
  frame::Query& q = query(tEtiquetaFornecedor);
  q.set_param("ID_LAYOUT", frame::identifier_value(id_layout));
  q.set_param("TAMANHO_CODBAR", frame::identifier_value(tamanho_codbar));
  return opened(q);
}

// The supplier's material code is bound as text and compared as stored, so it must match the
// stored value character for character.
frame::ResultList TExpedicao::getDeParaMaterialFornecedor(double codigo_fornecedor,
                                                          const std::string& material_fornecedor) {
  frame::Query& q = query(tDeParaMaterialFornecedor);
  q.set_param("CODIGO_FORNECEDOR", frame::identifier_value(codigo_fornecedor));
  q.set_param("CODIGO_MATERIAL_FORNECEDOR", Value(material_fornecedor));
  return opened(q);
}

// Statement declared elsewhere in expedicao; binds the company code and the user name as given.
frame::ResultList TExpedicao::getUsuarioPermissaoVidaProduto(double codigo_empresa,
                                                             const std::string& usuario) {
  frame::Query& q = query(expedicao::tUsuarioPermissaoVidaProduto);
  q.set_param("CODIGO_EMPRESA", frame::identifier_value(codigo_empresa));
  q.set_param("USUARIO", Value(usuario));
  return opened(q);
}

// These two leave the opening to the answer's encoding.
frame::ResultList TExpedicao::getParamRecebimento(const std::string& codigo_empresa) {
  // The company code is text parsed as a decimal under the regional settings, the same way as
  // getProdutoRastreado's order id.
  frame::Query& q = query(expedicao::tParamRecebimento);
  q.set_param_text("codigo_empresa", codigo_empresa, db::DataType::Decimal,
                   context().settings.regional);
  return frame::ResultList::of(q);
}

frame::ResultList TExpedicao::GetParametrosVenda(const std::string& codigo_empresa) {
  frame::Query& q = query(tParametrosVenda);
  // The bind name is lowercase to match :codigo_empresa in tParametrosVenda's statement.
  q.set_param_text("codigo_empresa", codigo_empresa, db::DataType::Decimal,
                   context().settings.regional);
  return frame::ResultList::of(q);
}

// Each call consumes sequence values, and Oracle hands out one nextval per row even though it is
// written twice in the DECODE. Example: value 42, no format and imprime_empresa 1 for company 7
// gives "00000042" followed by "007", that is "00000042007". Numbers drawn are consumed even when
// unused.
frame::ResultList TExpedicao::GetProximaNumeroCaixa(const std::string& codigo_empresa) {
  frame::Query& q = query(qNumeroCaixa);
  q.set_param_text("codigo_empresa", codigo_empresa, db::DataType::Decimal,
                   context().settings.regional);
  return opened(q);
}

// The name is checked before it reaches the statement text.
frame::ResultList TExpedicao::GetSequence(const std::string& sequence) {
  // Unlike the other readers, this does not go through query(). It builds its one table from the
  // connection, and the result holds that single table under the key "qSequence".
  frame::ResultList result;
  result.add("qSequence", frame::sequence_value_table(connection_.get(), sequence, "qSequence"));
  return result;
}

frame::ResultList TExpedicao::getParametrosTerminal(std::int64_t empresa_id,
                                                    const std::string& terminal,
                                                    std::int64_t item_balanca_id) {
  // The terminal query is declared in expedicao, but its parameters are bound by the slaughter
  // module's select_terminal. Both modules therefore share one binding rule for company, terminal
  // name and scale item.
  frame::Query& q = query(expedicao::qParametroTerminal);
  abate::select_terminal(q, empresa_id, terminal, item_balanca_id);
  return opened(q);
}

}  // namespace services
