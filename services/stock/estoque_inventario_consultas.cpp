// Inventory reads of the counting terminals: the open inventories, the
// company's inventory settings, running totals (by operator, by terminal
// and in general), the last label read and a scanned label before counting.
#include <cctype>

#include "frame/error.h"
#include "services/stock/estoque_inventario.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"
#include "services/stock/t_estoque_queries.h"

namespace services {

namespace {

using db::DataType;

// Totals of the raw code reads of one inventory: over the products read
// under the code, or over the code itself when its reads carry no product.
const frame::QueryDef& tInventarioResumo = estoque::queries().add({
    .name = "tInventarioResumo",
    .sql = "SELECT NVL(SUM(c.QUANTIDADE), 0) QUANTIDADE_GERAL, NVL(SUM(c.PESO), 0) PESO_GERAL,\n"
           "       NVL(SUM(CASE WHEN c.USUARIO_LEITURA = USER THEN c.QUANTIDADE END), 0)\n"
           "         QUANTIDADE_USUARIO,\n"
           "       NVL(SUM(CASE WHEN c.USUARIO_LEITURA = USER THEN c.PESO END), 0) PESO_USUARIO\n"
           "  FROM zenda_pcp.inventario_codbar c\n"
           " WHERE c.id_inventario = :ID_INVENTARIO\n"
           "   AND c.sequencial_produto IN (SELECT x.sequencial_produto\n"
           "                                  FROM zenda_pcp.inventario_codbar x\n"
           "                                 WHERE x.id_inventario = :ID_INVENTARIO\n"
           "                                   AND x.codbar = :CODBAR)\n"
           "HAVING COUNT(*) > 0\n"
           "UNION ALL\n"
           "SELECT NVL(SUM(c.QUANTIDADE), 0), NVL(SUM(c.PESO), 0),\n"
           "       NVL(SUM(CASE WHEN c.USUARIO_LEITURA = USER THEN c.QUANTIDADE END), 0),\n"
           "       NVL(SUM(CASE WHEN c.USUARIO_LEITURA = USER THEN c.PESO END), 0)\n"
           "  FROM zenda_pcp.inventario_codbar c\n"
           " WHERE c.id_inventario = :ID_INVENTARIO\n"
           "   AND c.codbar = :CODBAR\n"
           "   AND c.sequencial_produto IS NULL\n"
           "HAVING COUNT(*) > 0",
});

// Count totals per product for one count: loose boxes by their weight; a
// pallet counted whole in count 1 by the weight its pallet count confirmed,
// once per pallet count; later counts box by box.
#define INV_CONTAGEM_FROM                                                               \
  "          FROM zenda_pcp.inventario_contagem ic, zenda_pcp.inventario_produto ip,\n" \
  "               zenda_pcp.lote_entrada l, zenda_ven.produto pr,\n"                    \
  "               zenda_mat.endereco_almoxarifado e"
// Filters count rows to one inventory and one count. A row whose NUMERO_CONTAGEM is null is taken
// as count 1. The address is an outer join, so a count with no address still appears. When
// CODIGO_PRODUTO is 'T', the DECODE compares each product with itself, so every product passes.
// The text starts with a line break so that it can follow INV_CONTAGEM_FROM directly, or the extra
// pallet-count table appended after it.
#define INV_CONTAGEM_WHERE                                                               \
  "\n         WHERE ip.id_inventario = :ID_INVENTARIO\n"                                 \
  "           AND ic.id_inventario_produto = ip.id_inventario_produto\n"                 \
  "           AND l.id_lote_entrada = ic.id_lote_entrada\n"                              \
  "           AND pr.sequencial_produto = l.sequencial_produto\n"                        \
  "           AND e.id_endereco_almoxarifado(+) = ic.id_endereco_almoxarifado\n"         \
  "           AND NVL(ic.numero_contagem, 1) = :NUMERO_CONTAGEM\n"                       \
  "           AND pr.codigo_produto = DECODE(:CODIGO_PRODUTO, 'T', pr.codigo_produto,\n" \
  "                                          :CODIGO_PRODUTO)\n"
// For a box with a pallet, the number of count rows that share that pallet; for a box without one,
// 0. The subquery filters only by pallet, so the count covers every count row of that pallet, not
// just those of this inventory or count.
#define INV_CAIXAS_DO_PALLET                                                              \
  "DECODE(ic.id_pallet, NULL, 0, (SELECT COUNT(*) FROM zenda_pcp.inventario_contagem x\n" \
  "                                WHERE x.id_pallet = ic.id_pallet))"

// The inner set r joins three branches. The first takes loose count rows, those with no pallet
// count, with their own lot weight. The second applies only when NUMERO_CONTAGEM is 1: it gives
// one row per pallet count, with the weight that pallet count recorded. The third applies to later
// counts and takes pallet-counted boxes one by one. The outer GROUP BY uses the box count and the
// weight as keys. So QUANTIDADE_GERAL and PESO_GERAL are one group's key values, and the _USUARIO
// columns are that group's sums. Example: two loose boxes of one product at 12.5 each give one row
// with PESO_USUARIO 25.00.
const frame::QueryDef& tInventarioResumoProduto = estoque::queries().add({
    .name = "tInventarioResumoProduto",
    .sql = "SELECT r.QTDE_CAIXAS_PALLET QUANTIDADE_GERAL,\n"
           "       TO_CHAR(r.PESO, 'FM9999999990D00') PESO_GERAL, r.CODIGO_PRODUTO,\n"
           "       r.DESCRICAO, 'U' TIPO_USUARIO, 'G' TIPO_GERAL,\n"
           "       SUM(r.QTDE_CAIXAS_PALLET) QUANTIDADE_USUARIO,\n"
           "       TO_CHAR(SUM(r.PESO), 'FM9999999990D00') PESO_USUARIO\n"
           "  FROM (SELECT ic.ID_INVENTARIO_CONTAGEM, l.ID_LOTE_ENTRADA, NVL(l.PESO, 0) PESO,\n"
           "               " INV_CAIXAS_DO_PALLET " QTDE_CAIXAS_PALLET,\n"
           "               pr.CODIGO_PRODUTO, pr.DESCRICAO\n" INV_CONTAGEM_FROM INV_CONTAGEM_WHERE
           "           AND ic.id_inventario_contagem_pallet IS NULL\n"
           "        UNION ALL\n"
           "        SELECT MIN(ic.ID_INVENTARIO_CONTAGEM), MIN(l.ID_LOTE_ENTRADA),\n"
           "               NVL(cp.PESO, 0),\n"
           "               (SELECT COUNT(*) FROM zenda_pcp.inventario_contagem_pallet y\n"
           "                 WHERE y.id_inventario_contagem_pallet =\n"
           "                       cp.id_inventario_contagem_pallet),\n"
           "               pr.CODIGO_PRODUTO, pr.DESCRICAO\n" INV_CONTAGEM_FROM
           ", zenda_pcp.inventario_contagem_pallet cp" INV_CONTAGEM_WHERE
           "           AND ic.id_inventario_contagem_pallet = cp.id_inventario_contagem_pallet\n"
           "           AND :NUMERO_CONTAGEM = 1\n"
           "         GROUP BY cp.id_inventario_contagem_pallet, cp.PESO, pr.CODIGO_PRODUTO,\n"
           "                  pr.DESCRICAO\n"
           "        UNION ALL\n"
           "        SELECT ic.ID_INVENTARIO_CONTAGEM, l.ID_LOTE_ENTRADA, NVL(l.PESO, 0),\n"
           "               " INV_CAIXAS_DO_PALLET ",\n"
           "               pr.CODIGO_PRODUTO, pr.DESCRICAO\n" INV_CONTAGEM_FROM INV_CONTAGEM_WHERE
           "           AND ic.id_inventario_contagem_pallet IS NOT NULL\n"
           "           AND :NUMERO_CONTAGEM <> 1) r\n"
           " GROUP BY r.QTDE_CAIXAS_PALLET, r.PESO, r.CODIGO_PRODUTO, r.DESCRICAO",
});

#undef INV_CONTAGEM_FROM
#undef INV_CONTAGEM_WHERE
#undef INV_CAIXAS_DO_PALLET

// Totals per product from the database's inventory function: the terminal's
// reads and everybody's, with the sums over every product beside them.
const frame::QueryDef& tInventarioResumoProdutoContagem = estoque::queries().add({
    .name = "tInventarioResumoProdutoContagem",
    .sql = "SELECT TO_CHAR(f.CODIGO_PRODUTO) CODIGO_PRODUTO, f.DESCRICAO_PRODUTO DESCRICAO,\n"
           "       'U' TIPO_USUARIO, 'G' TIPO_GERAL, f.QTDE_TERMINAL QUANTIDADE_USUARIO,\n"
           "       TO_CHAR(f.PESO_TERMINAL, 'FM9999999990D00') PESO_USUARIO,\n"
           "       f.QTDE_GERAL QUANTIDADE_GERAL,\n"
           "       TO_CHAR(f.PESO_ETIQUETA_GERAL, 'FM9999999990D00') PESO_GERAL,\n"
           "       SUM(f.QTDE_TERMINAL) OVER () QUANTIDADE_USUARIO_PALLET,\n"
           "       SUM(f.PESO_TERMINAL) OVER () PESO_USUARIO_PALLET,\n"
           "       SUM(f.QTDE_GERAL) OVER () QUANTIDADE_GERAL_PALLET,\n"
           "       SUM(f.PESO_ETIQUETA_GERAL) OVER () PESO_GERAL_PALLET\n"
           "  FROM TABLE(ZENDA_PCP.PKG_INVENTARIO.PPL_INVENTARIO_CONTAGEM(:ID_INVENTARIO,\n"
           "         :MAQUINA, 1, DECODE(:CODIGO_PRODUTO, 'T', '0', :CODIGO_PRODUTO),\n"
           "         :NUMERO_CONTAGEM)) f\n"
           " WHERE f.CODIGO_PRODUTO = DECODE(:CODIGO_PRODUTO, 'T', f.CODIGO_PRODUTO,\n"
           "                                 :CODIGO_PRODUTO)\n"
           " ORDER BY f.DESCRICAO_PRODUTO",
});

// Every count row of the inventory, newest first, with the higher count id breaking ties on equal
// creation dates. The first row is therefore the label counted last, for one product or, with 'T',
// for any product.
const frame::QueryDef& tUltimaEtiquetaInventario = estoque::queries().add({
    .name = "tUltimaEtiquetaInventario",
    .sql = "SELECT l.NUMERO_CAIXA, pr.CODIGO_PRODUTO, pr.DESCRICAO, ic.USUARIO_CRIACAO,\n"
           "       l.QUANTIDADE, l.PESO\n"
           "  FROM zenda_pcp.inventario_produto ip, zenda_pcp.inventario_contagem ic,\n"
           "       zenda_pcp.lote_entrada l, zenda_ven.produto pr\n"
           " WHERE ip.id_inventario = :ID_INVENTARIO\n"
           "   AND ic.id_inventario_produto = ip.id_inventario_produto\n"
           "   AND l.id_lote_entrada = ic.id_lote_entrada\n"
           "   AND pr.sequencial_produto = l.sequencial_produto\n"
           "   AND pr.codigo_produto = DECODE(:CODIGO_PRODUTO, 'T', pr.codigo_produto,\n"
           "                                  :CODIGO_PRODUTO)\n"
           " ORDER BY ic.DATA_CRIACAO DESC, ic.ID_INVENTARIO_CONTAGEM DESC",
});

// A scanned label before counting: the box's newest lot (the highest lot
// identifier), whether the inventory's raw reads hold its code, or the live
// boxes of a pallet.
#define INV_ETIQUETA_COLUNAS                                                         \
  "SELECT l.ID_LOTE_ENTRADA, l.NUMERO_CAIXA, l.ID_TABELA_PCP, l.DATA_PRODUCAO,\n"    \
  "       l.USUARIO_CRIACAO, l.DATA_ETIQUETA, l.SEQUENCIAL_PRODUTO, l.QUANTIDADE,\n" \
  "       l.TARA_TOTAL, l.PESO, l.DATA_VALIDADE, l.ID_PALLET, l.ID_CAMARA,\n"        \
  "       l.ID_ENDERECO_ALMOXARIFADO, l.CODIGO_SIF, pr.CODIGO_PRODUTO,\n"            \
  "       pr.DESCRICAO PRODUTO_DESCRICAO, pr.CODIGO_UNIDADE_MEDIDA,\n"

// The first branch looks up CODBAR and takes only its highest lot id. Outer joins keep that lot
// even when it has no product or pallet. INCLUSO_NO_INVENTARIO is 1 when the inventory's raw reads
// hold the code and null otherwise. The second branch lists the pallet's live lots: not cancelled,
// not shipped and not tied to an order item. A comparison with a null bind never matches, so
// leaving CODBAR or ID_PALLET null empties that branch. ORDER BY 16 sorts by the sixteenth column,
// CODIGO_PRODUTO. The field list gives types and sizes in column order.
const frame::QueryDef& tEtiquetaProdutoInventario =
    estoque::queries().add({
        .name = "tEtiquetaProdutoInventario",
        .sql = INV_ETIQUETA_COLUNAS
        "       CASE WHEN EXISTS (SELECT 1 FROM ZENDA_PCP.INVENTARIO_CODBAR c\n"
        "                          WHERE c.codbar = :CODBAR\n"
        "                            AND c.id_inventario = :ID_INVENTARIO) THEN 1 END\n"
        "         INCLUSO_NO_INVENTARIO,\n"
        "       p.TIPO TIPO_PALLET\n"
        "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto pr, zenda_pcp.pallet p\n"
        " WHERE l.id_lote_entrada = (SELECT MAX(x.id_lote_entrada) FROM zenda_pcp.lote_entrada x\n"
        "                             WHERE x.numero_caixa = :CODBAR)\n"
        "   AND pr.sequencial_produto(+) = l.sequencial_produto\n"
        "   AND p.id_pallet(+) = l.id_pallet\n"
        "UNION ALL\n" INV_ETIQUETA_COLUNAS "       NULL INCLUSO_NO_INVENTARIO, p.TIPO TIPO_PALLET\n"
        "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto pr, zenda_pcp.pallet p\n"
        " WHERE l.id_pallet = :ID_PALLET\n"
        "   AND NVL(l.cancelado, 0) = 0 AND NVL(l.expedido, 0) = 0\n"
        "   AND l.id_item_pedido_lote IS NULL\n"
        "   AND pr.sequencial_produto(+) = l.sequencial_produto\n"
        "   AND p.id_pallet(+) = l.id_pallet\n"
        " ORDER BY 16",
        .fields =
            {
                {.name = "ID_LOTE_ENTRADA", .type = DataType::Integer},
                {.name = "NUMERO_CAIXA", .type = DataType::Text, .size = 30},
                {.name = "ID_TABELA_PCP", .type = DataType::Integer},
                {.name = "DATA_PRODUCAO", .type = DataType::DateTime},
                {.name = "USUARIO_CRIACAO", .type = DataType::Text, .size = 30},
                {.name = "DATA_ETIQUETA", .type = DataType::DateTime},
                {.name = "SEQUENCIAL_PRODUTO", .type = DataType::Integer},
                {.name = "QUANTIDADE", .type = DataType::Decimal},
                {.name = "TARA_TOTAL", .type = DataType::Decimal},
                {.name = "PESO", .type = DataType::Decimal},
                {.name = "DATA_VALIDADE", .type = DataType::DateTime},
                {.name = "ID_PALLET", .type = DataType::Integer},
                {.name = "ID_CAMARA", .type = DataType::Integer},
                {.name = "ID_ENDERECO_ALMOXARIFADO", .type = DataType::Integer},
                {.name = "CODIGO_SIF", .type = DataType::Text, .size = 10},
                {.name = "CODIGO_PRODUTO", .type = DataType::Text, .size = 10},
                {.name = "PRODUTO_DESCRICAO", .type = DataType::Text, .size = 100},
                {.name = "CODIGO_UNIDADE_MEDIDA", .type = DataType::Text, .size = 6},
                {.name = "INCLUSO_NO_INVENTARIO", .type = DataType::Integer},
                {.name = "TIPO_PALLET", .type = DataType::Text, .size = 1},
            },
    });

#undef INV_ETIQUETA_COLUNAS

}  // namespace

// An empty id lists every inventory. Otherwise the id is appended as an AND clause. ORDER BY is
// added after the condition, so the condition must be added first.
frame::ResultList TEstoque::GetInventario(const std::string& inventario_id) {
  frame::Query& q = query(estoque::tInventario);
  if (!inventario_id.empty()) {
    q.add_condition("   AND t.ID_INVENTARIO = :ID_INVENTARIO");
    q.set_param("ID_INVENTARIO", db::Value(inventario_id));
  }
  q.add_condition(" ORDER BY t.ID_INVENTARIO");
  return frame::ResultList::of(q);
}

// The settings row of one company, such as whether pallet labels may be read.
frame::ResultList TEstoque::GetParamInventario(const std::string& codigo_empresa) {
  frame::Query& q = query(estoque::tParamInventario);
  q.set_param("CODIGO_EMPRESA", estoque::text_or_null(codigo_empresa));
  return frame::ResultList::of(q);
}

// Without a GROUP BY, each branch of tInventarioResumo would return one all-zero row even with no
// matches. HAVING COUNT(*) > 0 drops that row, so an unknown code gives no row at all. The first
// branch sums every read of the products read under the code. The second sums the code's own reads
// that carry no product. When the code has reads of both kinds, both rows come back.
frame::ResultList TEstoque::GetInventarioResumo(const std::string& inventario_id,
                                                const std::string& codbar) {
  frame::Query& q = query(tInventarioResumo);
  q.set_param("ID_INVENTARIO", estoque::text_or_null(inventario_id));
  q.set_param("CODBAR", estoque::text_or_null(codbar));
  return frame::ResultList::of(q);
}

namespace {
// "T" (or nothing) stands for every product.
db::Value inv_produto_ou_todos(const std::string& codigo) {
  // An empty product code becomes "T". The queries' DECODE reads "T" as every product.
  return db::Value(codigo.empty() ? std::string("T") : codigo);
}
}  // namespace

// The count number is bound as a number. In tInventarioResumoProduto, count 1 selects the branch
// that weighs whole pallets. Any other count selects the branch that lists pallet boxes one by
// one.
frame::ResultList TEstoque::GetInventarioResumoProduto(const std::string& inventario_id,
                                                       const std::string& codigo_produto,
                                                       double numero_contagem) {
  frame::Query& q = query(tInventarioResumoProduto);
  q.set_param("ID_INVENTARIO", estoque::text_or_null(inventario_id));
  q.set_param("CODIGO_PRODUTO", inv_produto_ou_todos(codigo_produto));
  q.set_param("NUMERO_CONTAGEM", db::Value(numero_contagem));
  return frame::ResultList::of(q);
}

// The terminal name is sent to the database function as MAQUINA. When the product is "T", the
// DECODE passes '0' to the function and the outer WHERE keeps every row it returns. The window
// sums repeat, on each row, the totals over all rows returned.
frame::ResultList TEstoque::GetInventarioResumoProdutoContagem(const std::string& inventario_id,
                                                               const std::string& codigo_produto,
                                                               double numero_contagem,
                                                               const std::string& terminal) {
  frame::Query& q = query(tInventarioResumoProdutoContagem);
  q.set_param("ID_INVENTARIO", estoque::text_or_null(inventario_id));
  q.set_param("MAQUINA", estoque::text_or_null(terminal));
  q.set_param("CODIGO_PRODUTO", inv_produto_ou_todos(codigo_produto));
  q.set_param("NUMERO_CONTAGEM", db::Value(numero_contagem));
  return frame::ResultList::of(q);
}

// Only the ordering of tUltimaEtiquetaInventario picks the last label; this method binds the
// inventory and the product filter.
frame::ResultList TEstoque::GetUltimaEtiquetaInventario(const std::string& inventario_id,
                                                        const std::string& codigo_produto) {
  frame::Query& q = query(tUltimaEtiquetaInventario);
  q.set_param("ID_INVENTARIO", estoque::text_or_null(inventario_id));
  q.set_param("CODIGO_PRODUTO", inv_produto_ou_todos(codigo_produto));
  return frame::ResultList::of(q);
}

// A code whose first character is P or p is a pallet label. The characters after the P are bound
// as the pallet id, as text. For example, "P1234" binds "1234". Any other code, including an empty
// one, goes through numero_caixa_do_codigo, and the inventory id then only feeds
// INCLUSO_NO_INVENTARIO. The parameters of the unused branch stay null, so only one branch of
// tEtiquetaProdutoInventario can return rows.
frame::ResultList TEstoque::GetEtiquetaProdutoInventario(const std::string& codbar,
                                                         const std::string& id_inventario,
                                                         double codigo_empresa) {
  db::Value numero_caixa, inventario, pallet;
  // Checking for empty first keeps codbar[0] in range.
  if (codbar.empty() || std::toupper(static_cast<unsigned char>(codbar[0])) != 'P') {
    numero_caixa = estoque::text_or_null(numero_caixa_do_codigo(codbar));
    if (!id_inventario.empty()) inventario = db::Value(estoque::integer_of(id_inventario));
  } else {
    frame::Query& p = query(estoque::tParamInventario);
    // The company code is a double here and is truncated to an integer for the settings lookup.
    p.set_param("CODIGO_EMPRESA", db::Value(static_cast<std::int64_t>(codigo_empresa)));
    p.open();
    // A setting of 0 refuses pallet labels before the label query runs. So does a null setting,
    // which number_or_zero reads as 0.
    if (db::number_or_zero(p.value("PERMITE_LEITURA_PALLET_INVENT")) == 0)
      throw frame::Error(
          "Etiqueta inválida! Não está parametrizado para ler etiqueta de Pallet no inventário.");
    pallet = db::Value(codbar.substr(1));
  }
  frame::Query& q = query(tEtiquetaProdutoInventario);
  q.set_param("CODBAR", numero_caixa);
  q.set_param("ID_INVENTARIO", inventario);
  q.set_param("ID_PALLET", pallet);
  return frame::ResultList::of(q);
}

}  // namespace services
