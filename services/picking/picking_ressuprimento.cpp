// Replenishment of the separation area: the day's plans, the products still
// missing pallets, the levels to visit, and the next pallet to bring.
#include "frame/regional.h"
#include "services/picking/picking_values.h"
#include "services/picking/t_picking.h"
#include "services/picking/t_picking_queries.h"

namespace services {

namespace picking {

namespace {

// The level of an address, as the business system reads it.
std::string nivel(const char* endereco) {
  // Builds the SQL call for the given table alias, which is pasted in as is. For example,
  // nivel("ea") gives ZENDA_MAT.PKG_ENDERECO_ALMOXARIFADO.DADOS_ENDERECO(ea.id_camara,
  // ea.descricao, 'NIVEL'), so the alias must have both columns.
  return std::string("ZENDA_MAT.PKG_ENDERECO_ALMOXARIFADO.DADOS_ENDERECO(") + endereco +
         ".id_camara, " + endereco + ".descricao, 'NIVEL')";
}

// A product's destination: its picking group's default address; products
// without a group go to the separation area.
const std::string kDestino =
    "       (SELECT MAX(gd.id_endereco_almoxarifado) FROM zenda_ven.grupo_picking_destino gd\n"
    "         WHERE gd.id_grupo_picking = p.id_grupo_picking\n"
    "           AND NVL(gd.padrao, 0) = 1) ID_DESTINO,\n"
    "       CASE WHEN p.id_grupo_picking IS NULL THEN 'Área de Separação'\n"
    "            ELSE (SELECT MAX(ed.descricao)\n"
    "                    FROM zenda_ven.grupo_picking_destino gd,\n"
    "                         zenda_mat.endereco_almoxarifado ed\n"
    "                   WHERE gd.id_grupo_picking = p.id_grupo_picking\n"
    "                     AND NVL(gd.padrao, 0) = 1\n"
    "                     AND ed.id_endereco_almoxarifado = gd.id_endereco_almoxarifado)\n"
    "       END DESTINO,\n";

}  // namespace

// Returns one row per plan of the bound company and day that has at least one released romaneio,
// because the joins are inner and data_liberacao must be set. TRUNC drops the plan's time of day,
// and a null :id_lote_separacao keeps every plan. QTDE_ROMANEIOS counts the joined romaneios, so 3
// gives "3 Romaneios"; the ELSE only ever sees 1, since a plan with none is not listed.
// ApplyChanges accepts this set and writes its edits to lote_separacao.
const frame::QueryDef& tListaRessuprimento = queries().add({
    .name = "tListaRessuprimento",
    .sql =
        "SELECT ls.ID_LOTE_SEPARACAO, ls.DATA, ls.DESCRICAO DESCRICAO_PLANO, ls.DATA_CONCLUSAO,\n"
        "       ls.DATA_INICIO,\n"
        "       CASE WHEN COUNT(r.sequencial_romaneio) > 1\n"
        "            THEN COUNT(r.sequencial_romaneio) || ' Romaneios' ELSE '1 Romaneio'\n"
        "       END QTDE_ROMANEIOS\n"
        "  FROM zenda_ven.lote_separacao ls, zenda_ven.romaneio_separacao rs,\n"
        "       zenda_ven.romaneio r\n"
        " WHERE rs.id_lote_separacao = ls.id_lote_separacao\n"
        "   AND r.sequencial_romaneio = rs.sequencial_romaneio\n"
        "   AND rs.data_liberacao IS NOT NULL\n"
        "   AND ls.codigo_empresa = :codigo_empresa\n"
        "   AND TRUNC(ls.data) = :Data\n"
        "   AND ls.id_lote_separacao = NVL(:id_lote_separacao, ls.id_lote_separacao)\n"
        " GROUP BY ls.ID_LOTE_SEPARACAO, ls.DATA, ls.DESCRICAO, ls.DATA_CONCLUSAO,\n"
        "          ls.DATA_INICIO\n"
        " ORDER BY ls.ID_LOTE_SEPARACAO",
    .update_table = "zenda_ven.lote_separacao",
});

// Read readings and closing occurrences both count; UNION ALL keeps equal
// counts of the two sources apart.
const frame::QueryDef& tItensRessuprimento = queries().add({
    .name = "tItensRessuprimento",
    .sql =
        "SELECT x.ID_LOTE_SEPARACAO, x.DESCRICAO_PLANO, x.DATA, x.CODIGO_PRODUTO,\n"
        "       x.DESCRICAO_PRODUTO, x.CODIGO_UNIDADE_MEDIDA, x.SEQUENCIAL_PRODUTO, x.QUANTIDADE,\n"
        "       x.PESO_BRUTO, x.QUANTIDADE NECESSIDADE, x.PALLETS_LIDO, x.QTDE_LIDO,\n"
        "       x.QTDE_PALLETS, x.PALLETS_LIDO || ' / ' || x.QTDE_PALLETS PALLETS_NECESSIDADE,\n"
        "       x.QTDE_PALLETS - x.PALLETS_LIDO PALLETS_RESTANTE, x.NIVEL, x.TIPO_CARGA,\n"
        "       x.DOCA_EMBARQUE, x.ID_GRUPO_PICKING\n"
        "  FROM (SELECT ls.ID_LOTE_SEPARACAO, ls.DESCRICAO DESCRICAO_PLANO, ls.DATA,\n"
        "               p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO, p.CODIGO_UNIDADE_MEDIDA,\n"
        "               p.SEQUENCIAL_PRODUTO, SUM(ip.quantidade) QUANTIDADE,\n"
        "               SUM(ip.peso_bruto) PESO_BRUTO,\n"
        "               NVL(pd.TIPO_CARGA, 'Batida') TIPO_CARGA, r.DOCA_EMBARQUE,\n"
        "               NVL(p.ID_GRUPO_PICKING, 0) ID_GRUPO_PICKING,\n"
        "               (SELECT NVL(SUM(u.pallets), 0) FROM (\n"
        "                  SELECT lr.id_lote_separacao, lr.sequencial_produto, COUNT(1) pallets\n"
        "                    FROM zenda_ven.lote_separacao_leitura lr\n"
        "                   WHERE lr.data_leitura IS NOT NULL\n"
        "                   GROUP BY lr.id_lote_separacao, lr.sequencial_produto\n"
        "                  UNION ALL\n"
        "                  SELECT lo.id_lote_separacao, lo.sequencial_produto, COUNT(1)\n"
        "                    FROM zenda_ven.lote_separacao_ocorrencia lo,\n"
        "                         zenda_ven.v_separacao_ocorrencias v\n"
        "                   WHERE v.codigo_ocorrencia = lo.codigo_ocorrencia\n"
        "                     AND v.encerra_item = 'S'\n"
        "                   GROUP BY lo.id_lote_separacao, lo.sequencial_produto) u\n"
        "                 WHERE u.id_lote_separacao = ls.id_lote_separacao\n"
        "                   AND u.sequencial_produto = p.sequencial_produto) PALLETS_LIDO,\n"
        "               (SELECT NVL(SUM(u.qtde), 0) FROM (\n"
        "                  SELECT lr.id_lote_separacao, lr.sequencial_produto,\n"
        "                         SUM(lr.quantidade) qtde\n"
        "                    FROM zenda_ven.lote_separacao_leitura lr\n"
        "                   WHERE lr.data_leitura IS NOT NULL\n"
        "                   GROUP BY lr.id_lote_separacao, lr.sequencial_produto\n"
        "                  UNION ALL\n"
        "                  SELECT lo.id_lote_separacao, lo.sequencial_produto, SUM(lo.quantidade)\n"
        "                    FROM zenda_ven.lote_separacao_ocorrencia lo,\n"
        "                         zenda_ven.v_separacao_ocorrencias v\n"
        "                   WHERE v.codigo_ocorrencia = lo.codigo_ocorrencia\n"
        "                     AND v.encerra_item = 'S'\n"
        "                   GROUP BY lo.id_lote_separacao, lo.sequencial_produto) u\n"
        "                 WHERE u.id_lote_separacao = ls.id_lote_separacao\n"
        "                   AND u.sequencial_produto = p.sequencial_produto) QTDE_LIDO,\n"
        "               (SELECT COUNT(1) FROM zenda_ven.lote_separacao_leitura lr\n"
        "                 WHERE lr.id_lote_separacao = ls.id_lote_separacao\n"
        "                   AND lr.sequencial_produto = p.sequencial_produto) QTDE_PALLETS,\n"
        "               (SELECT MIN(" +
        nivel("ea") +
        ")\n"
        "                  FROM zenda_ven.lote_separacao_leitura lr,\n"
        "                       zenda_mat.endereco_almoxarifado ea\n"
        "                 WHERE lr.id_lote_separacao = ls.id_lote_separacao\n"
        "                   AND lr.sequencial_produto = p.sequencial_produto\n"
        "                   AND ea.id_endereco_almoxarifado = lr.id_endereco_almoxarifado) NIVEL\n"
        "          FROM zenda_ven.lote_separacao ls, zenda_ven.romaneio_separacao rs,\n"
        "               zenda_ven.romaneio r, zenda_ven.pedido pd, zenda_ven.item_pedido ip,\n"
        "               zenda_ven.produto p\n"
        "         WHERE ls.id_lote_separacao = :id_lote_separacao\n"
        "           AND rs.id_lote_separacao = ls.id_lote_separacao\n"
        "           AND r.sequencial_romaneio = rs.sequencial_romaneio\n"
        "           AND pd.sequencial_romaneio = r.sequencial_romaneio\n"
        "           AND ip.sequencial_pedido = pd.sequencial_pedido\n"
        "           AND p.sequencial_produto = ip.sequencial_produto\n"
        "           AND p.principal = 1\n"
        "         GROUP BY ls.ID_LOTE_SEPARACAO, ls.DESCRICAO, ls.DATA, p.CODIGO_PRODUTO,\n"
        "                  p.DESCRICAO, p.CODIGO_UNIDADE_MEDIDA, p.SEQUENCIAL_PRODUTO,\n"
        "                  NVL(pd.TIPO_CARGA, 'Batida'), r.DOCA_EMBARQUE,\n"
        "                  NVL(p.ID_GRUPO_PICKING, 0)) x\n"
        " WHERE x.QTDE_PALLETS > x.PALLETS_LIDO\n"
        " ORDER BY x.SEQUENCIAL_PRODUTO, x.TIPO_CARGA DESC",
});

// Binding 0 as :id_lote_separacao_leitura returns every reading of the plan; any other value
// returns at most that one reading.
const frame::QueryDef& tRessuprimentoLeitura = queries().add({
    .name = "tRessuprimentoLeitura",
    .sql = "SELECT l.ID_LOTE_SEPARACAO_LEITURA, l.ID_LOTE_SEPARACAO, l.ID_PALLET,\n"
           "       l.ID_ENDERECO_ALMOXARIFADO, l.QUANTIDADE, l.USUARIO, l.DATA_LEITURA,\n"
           "       l.ID_CAMARA, l.SEQUENCIAL_PRODUTO\n"
           "  FROM zenda_ven.lote_separacao_leitura l\n"
           " WHERE l.id_lote_separacao = :id_lote_separacao\n"
           "   AND (:id_lote_separacao_leitura = 0\n"
           "        OR l.id_lote_separacao_leitura = :id_lote_separacao_leitura)\n"
           " ORDER BY l.ID_LOTE_SEPARACAO_LEITURA",
});

// Lists each address of the plan that has a reading not yet made, once with its level, ordered by
// level and then by address id.
const frame::QueryDef& tRessuprimentoNiveis = queries().add({
    .name = "tRessuprimentoNiveis",
    .sql = "SELECT DISTINCT l.ID_ENDERECO_ALMOXARIFADO, " + nivel("ea") +
           " NIVEL\n"
           "  FROM zenda_ven.lote_separacao_leitura l, zenda_mat.endereco_almoxarifado ea\n"
           " WHERE l.id_lote_separacao = :id_lote_separacao\n"
           "   AND l.data_leitura IS NULL\n"
           "   AND ea.id_endereco_almoxarifado = l.id_endereco_almoxarifado\n"
           " ORDER BY 2, 1",
});

// Returns every occurrence of one product within one plan, reversed or not, ordered by occurrence
// id.
const frame::QueryDef& tRessuprimentoOcorrencia = queries().add({
    .name = "tRessuprimentoOcorrencia",
    .sql = "SELECT o.ID_LOTE_SEPARACAO_OCORRENCIA, o.ID_LOTE_SEPARACAO, o.CODIGO_OCORRENCIA,\n"
           "       o.DATA_CRIACAO, o.USUARIO, o.SEQUENCIAL_PRODUTO, o.QUANTIDADE, o.ID_PALLET,\n"
           "       o.ID_ENDERECO_ALMOXARIFADO, o.DATA_PRODUCAO\n"
           "  FROM ZENDA_VEN.LOTE_SEPARACAO_OCORRENCIA o\n"
           " WHERE o.id_lote_separacao = :id_lote_separacao\n"
           "   AND o.sequencial_produto = :sequencial_produto\n"
           " ORDER BY o.ID_LOTE_SEPARACAO_OCORRENCIA",
});

// Returns the picking groups of the products on the plan's orders. DISTINCT collapses the repeats
// from many items, and products without a group drop out of the inner join. Unlike the plan list,
// no release date is required.
const frame::QueryDef& tGrupoPicking = queries().add({
    .name = "tGrupoPicking",
    .sql = "SELECT DISTINCT g.ID_GRUPO_PICKING, g.DESCRICAO, g.TODOS_DESTINOS\n"
           "  FROM zenda_ven.grupo_picking g, zenda_ven.produto p, zenda_ven.item_pedido ip,\n"
           "       zenda_ven.pedido pd, zenda_ven.romaneio_separacao rs\n"
           " WHERE rs.id_lote_separacao = :id_lote_separacao\n"
           "   AND pd.sequencial_romaneio = rs.sequencial_romaneio\n"
           "   AND ip.sequencial_pedido = pd.sequencial_pedido\n"
           "   AND p.sequencial_produto = ip.sequencial_produto\n"
           "   AND g.id_grupo_picking = p.id_grupo_picking\n"
           " ORDER BY g.DESCRICAO",
});

// Returns all destinations of one group; the outer join keeps a destination whose address is
// missing, with ENDERECO null.
const frame::QueryDef& tGrupoPickingDestino = queries().add({
    .name = "tGrupoPickingDestino",
    .sql = "SELECT d.ID_GRUPO_PICKING_DESTINO, d.ID_GRUPO_PICKING, d.ID_ENDERECO_ALMOXARIFADO,\n"
           "       d.PADRAO, e.DESCRICAO ENDERECO\n"
           "  FROM zenda_ven.grupo_picking_destino d, zenda_mat.endereco_almoxarifado e\n"
           " WHERE d.id_grupo_picking = :id_grupo_picking\n"
           "   AND e.id_endereco_almoxarifado(+) = d.id_endereco_almoxarifado\n"
           " ORDER BY d.ID_GRUPO_PICKING_DESTINO",
});

// A whole pallet in storage to bring: the oldest stock first, never from
// the separation chamber of the company owning the address.
const frame::QueryDef& tSugestaoEnderecoRessuprimento = queries().add({
    .name = "tSugestaoEnderecoRessuprimento",
    .sql =
        "SELECT t.SEQUENCIAL_PRODUTO, t.CODIGO_PRODUTO, t.DESCRICAO_PRODUTO, t.CODIGO_CAMARA,\n"
        "       t.ID_CAMARA, t.ENDERECO, t.ID_PALLET, t.ID_PALLET CODIGO_PALLET,\n"
        "       t.ID_ENDERECO_ALMOXARIFADO, t.ID_GRUPO_PICKING, t.ID_DESTINO, t.DESTINO,\n"
        "       SUM(t.UNIDADES) QUANTIDADE, MIN(t.DATA_PRODUCAO) DATA_PRODUCAO\n"
        "  FROM (SELECT p.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO,\n"
        "               c.CODIGO_CAMARA, c.ID_CAMARA, e.DESCRICAO ENDERECO, pl.ID_PALLET,\n"
        "               e.ID_ENDERECO_ALMOXARIFADO, p.ID_GRUPO_PICKING,\n" +
        kDestino +
        "               DECODE(p.forma_movimentacao, 'L', l.quantidade, 1) UNIDADES,\n"
        "               NVL(l.data_impressa, NVL(l.data_etiqueta, l.data_producao)) "
        "DATA_PRODUCAO\n"
        "          FROM zenda_pcp.lote_entrada l, zenda_pcp.pallet pl, zenda_ven.produto p,\n"
        "               zenda_mat.endereco_almoxarifado e, zenda_mat.camara c,\n"
        "               zenda_mat.almoxarifado a, zenda_ven.parametros pv\n"
        "         WHERE l.sequencial_produto = :sequencial_produto\n"
        "           AND pl.id_pallet = l.id_pallet\n"
        "           AND pl.situacao IN ('C', 'I')\n"
        "           AND p.sequencial_produto = l.sequencial_produto\n"
        "           AND NVL(l.data_impressa, NVL(l.data_etiqueta, l.data_producao))\n"
        "               <= SYSDATE - NVL(p.tempo_incubacao, 0) / 24\n"
        "           AND e.id_endereco_almoxarifado = NVL(pl.id_endereco_almoxarifado,\n"
        "                                                l.id_endereco_almoxarifado)\n"
        "           AND c.id_camara = e.id_camara\n"
        "           AND c.nao_disponivel_venda = 0\n"
        "           AND a.codigo_almoxarifado(+) = e.codigo_almoxarifado\n"
        "           AND pv.codigo_empresa(+) = a.codigo_empresa\n"
        "           AND c.id_camara <> NVL(pv.id_camara_separacao, -1)\n"
        "           AND l.expedido = 0 AND l.cancelado = 0\n"
        "           AND NOT EXISTS (SELECT 1 FROM zenda_ven.lote_separacao_ocorrencia o\n"
        "                            WHERE o.id_pallet = pl.id_pallet\n"
        "                              AND o.data_estorno IS NULL)) t\n"
        " GROUP BY t.SEQUENCIAL_PRODUTO, t.CODIGO_PRODUTO, t.DESCRICAO_PRODUTO, t.CODIGO_CAMARA,\n"
        "          t.ID_CAMARA, t.ENDERECO, t.ID_PALLET, t.ID_ENDERECO_ALMOXARIFADO,\n"
        "          t.ID_GRUPO_PICKING, t.ID_DESTINO, t.DESTINO\n"
        " ORDER BY t.SEQUENCIAL_PRODUTO, MIN(t.DATA_PRODUCAO), t.ENDERECO, t.ID_PALLET",
});

// The next planned pallet: oldest first, complete pallets before others at
// the same date and address.
const frame::QueryDef& tSugestaoReservaRessuprimento = queries().add({
    .name = "tSugestaoReservaRessuprimento",
    .sql = "SELECT p.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO DESCRICAO_PRODUTO,\n"
           "       c.CODIGO_CAMARA, e.DESCRICAO ENDERECO, l.ID_PALLET CODIGO_PALLET, l.ID_PALLET,\n"
           "       l.ID_ENDERECO_ALMOXARIFADO, l.QUANTIDADE, l.DATA_PRODUCAO, c.ID_CAMARA,\n"
           "       l.ID_LOTE_SEPARACAO, l.ID_LOTE_SEPARACAO_LEITURA, p.ID_GRUPO_PICKING,\n" +
           kDestino +
           "       NVL((SELECT g.todos_destinos FROM zenda_ven.grupo_picking g\n"
           "             WHERE g.id_grupo_picking = p.id_grupo_picking), 0) TODOS_DESTINOS,\n"
           "        NVL(l.PALLET_COMPLETO, 0) "
           "PALLET_COMPLETO\n"
           "  FROM zenda_ven.lote_separacao_leitura l, zenda_ven.produto p,\n"
           "       zenda_mat.endereco_almoxarifado e, zenda_mat.camara c\n"
           " WHERE l.id_lote_separacao = :id_lote_separacao\n"
           "   AND l.sequencial_produto = :sequencial_produto\n"
           "   AND l.data_leitura IS NULL\n"
           "   AND p.sequencial_produto = l.sequencial_produto\n"
           "   AND p.principal = 1\n"
           "   AND e.id_endereco_almoxarifado = l.id_endereco_almoxarifado\n"
           "   AND c.id_camara = e.id_camara\n"
           "   AND c.nao_disponivel_venda = 0\n"
           "   AND NOT EXISTS (SELECT 1 FROM zenda_ven.lote_separacao_ocorrencia o\n"
           "                    WHERE o.id_pallet = l.id_pallet AND o.data_estorno IS NULL)\n"
           " ORDER BY l.DATA_PRODUCAO, e.DESCRICAO, NVL(l.PALLET_COMPLETO, 0) DESC",
});

}  // namespace picking

frame::ResultList TPicking::GetListaRessuprimento(const std::string& data_separacao,
                                                  const std::string& id_lote_separacao) {
  frame::Query& q = query(picking::tListaRessuprimento);
  q.set_param("codigo_empresa", db::Value(1));  // the plans are always company 1's
  // The day arrives as text and is read with the regional date settings before it is compared with
  // TRUNC(ls.data).
  q.set_param("Data", db::Value(frame::date_argument(data_separacao, context_.settings.regional)));
  bind_number(q, "id_lote_separacao", id_lote_separacao);
  return frame::ResultList::of(q);
}

// tItensRessuprimento lists the plan's main products (principal = 1) that are still short of
// pallets. QTDE_PALLETS counts all planned readings, and PALLETS_LIDO counts the readings made
// plus the closing occurrences. For example, 4 planned, 2 read and 1 closing occurrence give "3 /
// 4" and PALLETS_RESTANTE 1; one more reading gives "4 / 4" and the row disappears. A product with
// no planned reading has 0 pallets and never shows. Rows split by TIPO_CARGA (null counted as
// 'Batida') and by DOCA_EMBARQUE, each with the same pallet counts.
frame::ResultList TPicking::GetItensRessuprimento(const std::string& id_lote_separacao) {
  frame::Query& q = query(picking::tItensRessuprimento);
  // NIVEL is the smallest level over every planned reading of the product, read or not.
  bind_number(q, "id_lote_separacao", id_lote_separacao);
  return frame::ResultList::of(q);
}

frame::ResultList TPicking::GetRessuprimentoLeitura(const std::string& id_lote_separacao,
                                                    const std::string& id_lote_separacao_leitura) {
  // Reads the readings of one plan in id order; ApplyChanges accepts tRessuprimentoLeitura, so
  // these rows can come back as edits.
  frame::Query& q = query(picking::tRessuprimentoLeitura);
  bind_number(q, "id_lote_separacao", id_lote_separacao);
  // The result of number_or_zero is bound here, so the statement's 0 branch can return the whole
  // plan.
  q.set_param("id_lote_separacao_leitura",
              picking::number_or_zero(id_lote_separacao_leitura, context_.settings.regional));
  return frame::ResultList::of(q);
}

frame::ResultList TPicking::GetRessuprimentoNiveis(const std::string& id_lote_separacao) {
  frame::Query& q = query(picking::tRessuprimentoNiveis);
  // Readings with a null data_leitura are the ones still pending, so a finished plan returns no
  // levels.
  bind_number(q, "id_lote_separacao", id_lote_separacao);
  return frame::ResultList::of(q);
}

frame::ResultList TPicking::GetRessuprimentoOcorrencia(const std::string& id_lote_separacao,
                                                       const std::string& sequencial_produto) {
  frame::Query& q = query(picking::tRessuprimentoOcorrencia);
  // Occurrences whose code has encerra_item 'S' are the ones GetItensRessuprimento counts as read
  // pallets.
  bind_number(q, "id_lote_separacao", id_lote_separacao);
  bind_number(q, "sequencial_produto", sequencial_produto);
  return frame::ResultList::of(q);
}

frame::ResultList TPicking::GetGrupoPicking(const std::string& id_lote_separacao) {
  frame::Query& q = query(picking::tGrupoPicking);
  // Products are found through the plan's romaneios and the items of their orders.
  bind_number(q, "id_lote_separacao", id_lote_separacao);
  return frame::ResultList::of(q);
}

frame::ResultList TPicking::GetGrupoPickingDestino(const std::string& id_grupo_picking) {
  frame::Query& q = query(picking::tGrupoPickingDestino);
  bind_number(q, "id_grupo_picking", id_grupo_picking);
  return frame::ResultList::of(q);
}

// Picks one whole stored pallet of the product. The statement takes lots on open pallets (C, I)
// whose date is at least tempo_incubacao hours old, using the printed date, else the label date,
// else the production date; 36 hours means SYSDATE minus 1.5 days. The address is the pallet's,
// else the lot's. The chamber must be available for sale and must not be the separation chamber of
// the address's company, with NVL giving −1 when that company has none. Pallets with an unreversed
// occurrence are skipped.
frame::ResultList TPicking::GetSugestaoEnderecoRessuprimento(
    const std::string& sequencial_produto) {
  frame::Table& tmp = empty_suggestions();
  frame::Query& q = query(picking::tSugestaoEnderecoRessuprimento);
  bind_number(q, "sequencial_produto", sequencial_produto);
  // Only the first row is copied: the product's pallet with the earliest date, then by address,
  // then by pallet id.
  q.open();
  if (!q.empty()) {
    // Values follow the suggestion table's field positions, not its names. Positions from 7 on
    // stay default, so the table needs at least 7 fields.
    std::vector<db::Value> values(tmp.fields.size());
    // DATA_PRODUCAO is the earliest date among the pallet's qualifying lots.
    values[0] = q.value("DATA_PRODUCAO");
    values[1] = q.value("CODIGO_CAMARA");
    values[2] = q.value("ENDERECO");
    // CODIGO_PALLET and ID_PALLET hold the same pallet id under two names.
    values[3] = q.value("CODIGO_PALLET");
    values[4] = q.value("ID_PALLET");
    values[5] = q.value("ID_ENDERECO_ALMOXARIFADO");
    // QUANTIDADE sums the units of the pallet's qualifying lots, counting l.quantidade for 'L'
    // products and 1 per lot otherwise. For example, lots of 10, 10 and 5 of an 'L' product
    // suggest 25.
    values[6] = q.value("QUANTIDADE");
    tmp.add_row(std::move(values));
  }
  // The query is closed before the result is built; when it finds no row, nothing is added to the
  // suggestion table.
  q.close();
  return suggestions();
}

frame::ResultList TPicking::GetSugestaoReservaRessuprimento(const std::string& id_lote_separacao,
                                                            const std::string& sequencial_produto) {
  frame::Table& tmp = empty_suggestions();
  // A pallet that already has an unreversed occurrence drops out of both suggestions until that
  // occurrence gets a data_estorno.
  frame::Query& q = query(picking::tSugestaoReservaRessuprimento);
  const auto& regional = context_.settings.regional;
  // Both keys are bound through number_or_zero here, rather than bind_number as elsewhere in this
  // file.
  q.set_param("id_lote_separacao", picking::number_or_zero(id_lote_separacao, regional));
  q.set_param("sequencial_produto", picking::number_or_zero(sequencial_produto, regional));
  q.open();
  if (!q.empty()) {
    std::vector<db::Value> values(tmp.fields.size());
    // names maps each suggestion field position to a column; positions 7 and 8 are null and are
    // left default. The loop reads names by position up to the table's field count, so the table
    // may have at most these 16 fields.
    const char* const names[] = {"DATA_PRODUCAO",
                                 "CODIGO_CAMARA",
                                 "ENDERECO",
                                 "CODIGO_PALLET",
                                 "ID_PALLET",
                                 "ID_ENDERECO_ALMOXARIFADO",
                                 "QUANTIDADE",
                                 nullptr,
                                 nullptr,
                                 "ID_LOTE_SEPARACAO",
                                 "ID_LOTE_SEPARACAO_LEITURA",
                                 "ID_GRUPO_PICKING",
                                 "ID_DESTINO",
                                 "DESTINO",
                                 "TODOS_DESTINOS",
                                 "PALLET_COMPLETO"};
    // ID_DESTINO and DESTINO come from the group's default destination (padrao 1). A product
    // without a group gets a null ID_DESTINO and the DESTINO 'Área de Separação'.
    for (std::size_t i = 0; i < values.size(); ++i)
      if (names[i]) values[i] = q.value(names[i]);
    tmp.add_row(std::move(values));
  }
  q.close();
  return suggestions();
}

}  // namespace services
