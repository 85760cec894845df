// TEstoque: the reference lists and lookups of the stock terminals (chambers,
// addresses, boxes at an address, address blocks, products, sequence values).
#include "frame/sequence_name.h"
#include "services/stock/estoque_values.h"
#include "services/stock/t_estoque.h"

namespace services {

namespace {

using estoque::text_or_null;

// Chambers that hold stock: storage, pallet and transit chambers with at least
// one address.
const frame::QueryDef& tCamaraEstoque = estoque::queries().add({
    .name = "tCamaraEstoque",
    .sql = "SELECT c.ID_CAMARA, LPAD(c.CODIGO_CAMARA, 3, '0') CAMARA_CODIGO,\n"
           "       c.DESCRICAO CAMARA_DESCRICAO, c.CAPACIDADE CAMARA_CAPACIDADE,\n"
           "       c.NUMERO_CAMARA CAMARA_NUMERO\n"
           "  FROM zenda_mat.camara c\n"
           " WHERE c.ativo = 1\n"
           "   AND c.tipo_camara IN ('E', 'P', 'T')\n"
           "   AND EXISTS (SELECT 1 FROM zenda_mat.endereco_almoxarifado e\n"
           "                WHERE e.id_camara = c.id_camara)\n"
           " ORDER BY c.CODIGO_CAMARA",
});

// The address code is shown with at least four digits; a longer code is
// never cut.
const frame::QueryDef& tEnderecoEstoque = estoque::queries().add({
    .name = "tEnderecoEstoque",
    .sql = "SELECT e.ID_ENDERECO_ALMOXARIFADO, e.DESCRICAO, e.TIPO_ENDERECO, e.ALOCADO,\n"
           "       e.NUMERO_POSICOES CAPACIDADE, e.ID_DESTINO_ABATE, e.ID_CAMARA,\n"
           "       CASE WHEN LENGTH(e.BUSCA) < 4 THEN LPAD(e.BUSCA, 4, '0') ELSE e.BUSCA END\n"
           "         CODIGO_ENDERECO,\n"
           "       0 QTDE_ENDERECADA\n"
           "  FROM zenda_mat.endereco_almoxarifado e\n"
           " WHERE e.ativo = 1",
});

// Live boxes whose addressing history names the address and that still lie
// there; one row per history row.
const frame::QueryDef& tCaixasEnderecadas = estoque::queries().add({
    .name = "tCaixasEnderecadas",
    .sql = "SELECT 0 ID_ENDERECAMENTO_CAIXA, l.ID_LOTE_ENTRADA, ec.USUARIO, ec.ID_CAMARA,\n"
           "       ec.ID_ENDERECO_ALMOXARIFADO, ec.DATA_SAIDA, l.NUMERO_CAIXA,\n"
           "       to_char(l.peso,'9999D000') PESO, l.DATA_PRODUCAO, p.CODIGO_PRODUTO,\n"
           "       p.DESCRICAO DESCRICAO_PRODUTO, COUNT(*) OVER () QTDE_ENDERECADA,\n"
           "       p.CODIGO_UNIDADE_MEDIDA\n"
           "  FROM zenda_pcp.enderecamento_caixa ec, zenda_pcp.lote_entrada l,\n"
           "       zenda_ven.produto p\n"
           " WHERE ec.id_endereco_almoxarifado = :id_endereco_almoxarifado\n"
           "   AND l.id_lote_entrada = ec.id_lote_entrada\n"
           "   AND l.id_endereco_almoxarifado = ec.id_endereco_almoxarifado\n"
           "   AND nvl(l.expedido, 0) = 0\n"
           "   AND nvl(l.cancelado, 0) = 0\n"
           "   AND l.id_item_pedido_lote IS NULL\n"
           "   AND p.sequencial_produto = l.sequencial_produto\n"
           " ORDER BY l.NUMERO_CAIXA, ec.ID_ENDERECAMENTO_CAIXA",
});

// The address's latest block, or no row.
const frame::QueryDef& tHistoricoBloqueioEndereco = estoque::queries().add({
    .name = "tHistoricoBloqueioEndereco",
    .sql = "SELECT * FROM (\n"
           "  SELECT m.DESCRICAO, h.OBSERVACAO MOTIVO_BLOQUEIO, h.DATA, h.TIPO\n"
           "    FROM zenda_mat.historico_bloqueio_endereco h,\n"
           "         zenda_mat.motivo_bloqueio_endereco m\n"
           "   WHERE h.id_endereco_almoxarifado = :id_endereco_almoxarifado\n"
           "     AND m.id_motivo_bloqueio_endereco(+) = h.id_motivo_bloqueio_endereco\n"
           "   ORDER BY h.DATA DESC, h.ID_HISTORICO_BLOQUEIO_ENDERECO DESC)\n"
           " WHERE ROWNUM = 1",
});

// Sellable products: finished-product material available for sale, moved by
// production.
const frame::QueryDef& tProduto = estoque::queries().add({
    .name = "tProduto",
    .sql = "SELECT p.SEQUENCIAL_PRODUTO, p.DESCRICAO, p.CODIGO_PRODUTO\n"
           "  FROM zenda_ven.produto p, zenda_mat.material m\n"
           " WHERE m.codigo_material = p.codigo_material\n"
           "   AND m.tipo_material = 'P'\n"
           "   AND p.movimentacao_producao = 'A'\n"
           "   AND m.situacao = 'D'\n"
           " ORDER BY p.DESCRICAO",
});

// Looks up products by EAN within one company, under the same sellable filter as tProduto. An EAN
// registered only for another company gives no row. An EAN tied to several products of the company
// gives one row per product, sorted by description.
const frame::QueryDef& tProdutoEAN = estoque::queries().add({
    .name = "tProdutoEAN",
    .sql = "SELECT p.SEQUENCIAL_PRODUTO, p.DESCRICAO, p.CODIGO_PRODUTO, pe.CODIGO_EAN\n"
           "  FROM zenda_ven.produto_ean pe, zenda_ven.produto p, zenda_mat.material m\n"
           " WHERE pe.codigo_ean = :codigo_ean\n"
           "   AND pe.codigo_empresa = :codigo_empresa\n"
           "   AND p.sequencial_produto = pe.sequencial_produto\n"
           "   AND m.codigo_material = p.codigo_material\n"
           "   AND m.tipo_material = 'P'\n"
           "   AND p.movimentacao_producao = 'A'\n"
           "   AND m.situacao = 'D'\n"
           " ORDER BY p.DESCRICAO",
});

// Looks up one product by its code, under the sellable filter of tProduto and with no ordering.
// UTILIZA_ETQ_PESO_PREFIXO2 comes as 0 when unset, so readers always get a number. The two tare
// columns come as stored and may be null.
const frame::QueryDef& tBuscaProdutoPeloCodigo = estoque::queries().add({
    .name = "tBuscaProdutoPeloCodigo",
    .sql = "SELECT p.SEQUENCIAL_PRODUTO, p.DESCRICAO, p.CODIGO_PRODUTO,\n"
           "       nvl(p.UTILIZA_ETQ_PESO_PREFIXO2, 0) UTILIZA_ETQ_PESO_PREFIXO2,\n"
           "       p.TARA_CARRETILHA, p.TARA_GANCHEIRA\n"
           "  FROM zenda_ven.produto p, zenda_mat.material m\n"
           " WHERE p.codigo_produto = :codigo_produto\n"
           "   AND m.codigo_material = p.codigo_material\n"
           "   AND m.tipo_material = 'P'\n"
           "   AND p.movimentacao_producao = 'A'\n"
           "   AND m.situacao = 'D'",
});

// Customers whose business partner is active.
const frame::QueryDef& tCliente = estoque::queries().add({
    .name = "tCliente",
    .sql = "SELECT c.CODIGO_CLIENTE, c.RAZAO_SOCIAL, c.CGC\n"
           "  FROM zenda_fin.cliente c, zenda_ven.entidade e\n"
           " WHERE e.codigo_entidade = NVL(c.codigo_entidade, c.codigo_cliente)\n"
           "   AND e.ativa = 1\n"
           " ORDER BY c.RAZAO_SOCIAL",
});

// Lists every sales order with no filter. The id is sorted as a number, so order 9 comes before
// order 10, where a text sort would put "10" first.
const frame::QueryDef& tOrdemVenda = estoque::queries().add({
    .name = "tOrdemVenda",
    .sql = "SELECT o.ID_ORDEM_VENDA, o.NUMERO_REFERENCIA_CLIENTE, o.DESCRICAO,\n"
           "       o.NUMERO_REFERENCIA_FRIGORIFICO, o.SHIPPING_MARKS\n"
           "  FROM zenda_ven.ordem_venda o\n"
           " ORDER BY TO_NUMBER(o.ID_ORDEM_VENDA)",
});

}  // namespace

// Runs the customer list as defined, with no parameters, so every customer with an active partner
// comes back.
frame::ResultList TEstoque::GetCliente() {
  frame::ResultList result;
  result.add(query(tCliente));
  return result;
}

// Runs the sales-order list as defined, with no parameters.
frame::ResultList TEstoque::GetOrdemVenda() {
  frame::ResultList result;
  result.add(query(tOrdemVenda));
  return result;
}

// Runs the chamber list as defined. A chamber that is active but has no address yet is left out.
frame::ResultList TEstoque::GetCamarasEstoque() {
  frame::ResultList result;
  result.add(query(tCamaraEstoque));
  return result;
}

// With an empty chamber id, every active address of every chamber is listed. Otherwise a condition
// is appended after the query's own WHERE, which is why it starts with AND, and the id is bound as
// text. QTDE_ENDERECADA is a constant 0 in this list.
frame::ResultList TEstoque::GetEnderecosEstoque(const std::string& camara_id) {
  frame::Query& q = query(tEnderecoEstoque);
  if (!camara_id.empty()) {
    q.add_condition("   AND e.id_camara = :id_camara");
    q.set_param("id_camara", db::Value(camara_id));
  }
  return frame::ResultList::of(q);
}

// An id that matches no address gives an empty table. QTDE_ENDERECADA is a window count over the
// whole result, so every row carries the same total: three history rows give 3 on each.
// ID_ENDERECAMENTO_CAIXA is always 0. PESO comes already formatted by Oracle, so 20.2 arrives as "
// 20,200".
frame::ResultList TEstoque::GetCaixasEnderecadas(const std::string& endereco_id) {
  frame::Query& q = query(tCaixasEnderecadas);
  q.set_param("id_endereco_almoxarifado", text_or_null(endereco_id));
  return frame::ResultList::of(q);
}

// Gives at most one row: the newest block by date, with the history id breaking ties. The reason
// table is outer-joined, so a block with no reason still comes back with DESCRICAO null.
frame::ResultList TEstoque::GetHistoricoBloqueioEndereco(const std::string& endereco_id) {
  frame::Query& q = query(tHistoricoBloqueioEndereco);
  q.set_param("id_endereco_almoxarifado", text_or_null(endereco_id));
  return frame::ResultList::of(q);
}

// Runs the sellable-product list as defined, sorted by description.
frame::ResultList TEstoque::GetProduto() {
  frame::ResultList result;
  result.add(query(tProduto));
  return result;
}

// Both the EAN and the company are bound as text. The query's result depends on both, so a wrong
// company code gives no row even for a known EAN.
frame::ResultList TEstoque::GetProdutoEAN(const std::string& codigo_ean,
                                          const std::string& codigo_empresa) {
  frame::Query& q = query(tProdutoEAN);
  q.set_param("codigo_ean", text_or_null(codigo_ean));
  q.set_param("codigo_empresa", text_or_null(codigo_empresa));
  return frame::ResultList::of(q);
}

// Binds the product code as text; no match gives an empty table rather than an error.
frame::ResultList TEstoque::GetProdutoPeloCodigo(const std::string& codigo_produto) {
  frame::Query& q = query(tBuscaProdutoPeloCodigo);
  q.set_param("codigo_produto", text_or_null(codigo_produto));
  return frame::ResultList::of(q);
}

// The sequence name is handed to frame::sequence_value_table on the call's connection. "tSequence"
// names both the entry in the result list and the table inside it.
frame::ResultList TEstoque::GetSequence(const std::string& sequence) {
  frame::ResultList result;
  result.add("tSequence", frame::sequence_value_table(connection_.get(), sequence, "tSequence"));
  return result;
}

}  // namespace services
