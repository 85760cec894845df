// The pallet statement shared by TEstoque and TProducao (pallet_statement.h).
#include "services/pallet_statement.h"

namespace services::pallet {

namespace {

// Live boxes: not shipped, not cancelled, not loaded on an order.
#define PALLET_CAIXA_VIVA(l)                                          \
  "NVL(" l ".expedido, 0) = 0 AND NVL(" l ".cancelado, 0) = 0 AND " l \
  ".id_item_pedido_lote IS "                                          \
  "NULL"

}  // namespace

// The pallet number filter is a range so that one pallet is read through the
// key: 0 opens it to every pallet. A pallet without product or origin is
// compared as 0 ("0"), so mixed pallets are listed too.
std::string pallet_sql(Variante variante) {
  // Chosen by variante.ordem_producao: ID_PRODUCAO_PALLET is the largest id_tabela_pcp among the
  // pallet's lote_entrada rows, and ID_RECEPCAO_PALLET is the largest id_recepcao_produto of its
  // receiving items. NVL turns a pallet with none into 0. Either text ends in a comma and newline
  // because it is spliced between ENCERRAR_PALLET and ID_RECEPCAO_PRODUTO, so in the receiving
  // variant the same subquery appears twice under two names.
  const std::string origem_da_carga =
      variante.ordem_producao
          ? "       NVL((SELECT MAX(l.id_tabela_pcp) FROM zenda_pcp.lote_entrada l\n"
            "             WHERE l.id_pallet = p.id_pallet), 0) ID_PRODUCAO_PALLET,\n"
          : "       NVL((SELECT MAX(ir.id_recepcao_produto) FROM zenda_ven.item_recepcao_produto "
            "ir\n"
            "             WHERE ir.id_pallet = p.id_pallet), 0) ID_RECEPCAO_PALLET,\n";
  // This is always the last condition and has no trailing newline. Without
  // almoxarifado_sem_padrao, NVL maps a null warehouse to 0, so binding 0 compares the column with
  // itself and keeps every pallet, while binding 5 keeps only warehouse 5. With the flag, the raw
  // column is compared, and a null never equals anything in SQL, so pallets without a warehouse
  // drop out even when 0 is bound.
  const std::string almoxarifado =
      variante.almoxarifado_sem_padrao
          ? "   AND p.codigo_almoxarifado =\n"
            "       DECODE(:CODIGO_ALMOXARIFADO, 0, p.codigo_almoxarifado, :CODIGO_ALMOXARIFADO)"
          : "   AND NVL(p.codigo_almoxarifado, 0) =\n"
            "       DECODE(:CODIGO_ALMOXARIFADO, 0, NVL(p.codigo_almoxarifado, 0), "
            ":CODIGO_ALMOXARIFADO)";
  // The (+) outer joins keep pallets that have no product, customer, order, chamber or address,
  // and a pallet without product shows 'Misto'. PESO falls back to the summed weight of the live
  // boxes when the pallet has none. QUANTIDADE_CAIXAS adds l.quantidade for boxes whose product
  // moves by 'L', and 1 for any other box, including one whose product is missing. The ID_PALLET
  // range runs from 0 to 999999999999999 when 0 is bound, and collapses to BETWEEN 71 AND 71 when
  // 71 is bound. The validity dates take every lot on the pallet, live or not.
  return "SELECT p.ID_PALLET, TRUNC(p.DATA_ABERTURA) DATA_ABERTURA, p.DATA_ENCERRAMENTO,\n"
         "       p.USUARIO_ABERTURA, p.USUARIO_ENCERRAMENTO, p.TIPO, p.ORIGEM, p.SITUACAO,\n"
         "       p.DESMONTAR_AUTOMATICO, p.SEQUENCIAL_PRODUTO, p.CODIGO_CLIENTE, p.ID_ORDEM_VENDA,\n"
         "       p.ID_DESTINO_ABATE, p.ID_CAMARA, p.ID_ENDERECO_ALMOXARIFADO, p.DATA_ALOCACAO,\n"
         "       p.USUARIO_ALOCACAO,\n"
         "       NVL(p.PESO, (SELECT SUM(l.peso) FROM zenda_pcp.lote_entrada l\n"
         "                     WHERE l.id_pallet = p.id_pallet AND " PALLET_CAIXA_VIVA("l") ")) PESO,\n"
         "       p.TARA_PALLET, p.TARA_RACK, p.TARA_STRECH, p.TARA_CANTONEIRA, p.DESTINO,\n"
         "       p.CODIGO_ALMOXARIFADO, pr.CODIGO_PRODUTO,\n"
         "       NVL(pr.DESCRICAO, 'Misto') PRODUTO_DESCRICAO,\n"
         "       c.RAZAO_SOCIAL CLIENTE_RAZAO_SOCIAL, ov.DESCRICAO ORDEM_VENDA_DESCRICAO,\n"
         "       cm.DESCRICAO CAMARA_DESCRICAO, e.DESCRICAO ENDERECO_DESCRICAO,\n"
         "       (SELECT NVL(SUM(DECODE(lp.forma_movimentacao, 'L', l.quantidade, 1)), 0)\n"
         "          FROM zenda_pcp.lote_entrada l, zenda_ven.produto lp\n"
         "         WHERE l.id_pallet = p.id_pallet AND " PALLET_CAIXA_VIVA("l") "\n"
         "           AND lp.sequencial_produto(+) = l.sequencial_produto) QUANTIDADE_CAIXAS,\n"
         "       NVL(p.QUANTIDADE_PADRAO, 0) QUANTIDADE_PADRAO, p.QUANTIDADE_MINIMA,\n"
         "       p.QUANTIDADE_MAXIMA,\n"
         "       CASE WHEN UPPER(p.SITUACAO) = 'E' THEN 'Expedido/Finalizado'\n"
         "            WHEN p.ID_ENDERECO_ALMOXARIFADO IS NULL THEN 'Não Endereçado'\n"
         "            WHEN NOT EXISTS (SELECT 1 FROM zenda_ven.lote_separacao_leitura r\n"
         "                              WHERE r.id_pallet = p.id_pallet) THEN 'Em Estoque'\n"
         "            ELSE 'Reservado' END SITUACAO_DESCRICAO,\n"
         "       p.ID_LAYOUT_EXP_PALLET, p.ID_LAYOUT_EXP_CAIXA, 0 DESMONTAR, 0 ENCERRAR_PALLET,\n" +
         origem_da_carga +
         "       NVL((SELECT MAX(ir.id_recepcao_produto) FROM zenda_ven.item_recepcao_produto ir\n"
         "             WHERE ir.id_pallet = p.id_pallet), 0) ID_RECEPCAO_PRODUTO,\n"
         "       (SELECT MIN(l.data_validade) FROM zenda_pcp.lote_entrada l\n"
         "         WHERE l.id_pallet = p.id_pallet) MENOR_DATA_VALIDADE,\n"
         "       (SELECT MAX(l.data_validade) FROM zenda_pcp.lote_entrada l\n"
         "         WHERE l.id_pallet = p.id_pallet) MAIOR_DATA_VALIDADE\n"
         "  FROM zenda_pcp.pallet p, zenda_ven.produto pr, zenda_fin.cliente c,\n"
         "       zenda_ven.ordem_venda ov, zenda_mat.camara cm, zenda_mat.endereco_almoxarifado e\n"
         " WHERE pr.sequencial_produto(+) = p.sequencial_produto\n"
         "   AND c.codigo_cliente(+) = p.codigo_cliente\n"
         "   AND ov.id_ordem_venda(+) = p.id_ordem_venda\n"
         "   AND cm.id_camara(+) = p.id_camara\n"
         "   AND e.id_endereco_almoxarifado(+) = p.id_endereco_almoxarifado\n"
         "   AND p.situacao IN ('C', 'I')\n"
         "   AND p.id_pallet BETWEEN DECODE(:ID_PALLET, 0, 0, :ID_PALLET)\n"
         "                       AND DECODE(:ID_PALLET, 0, 999999999999999, :ID_PALLET)\n"
         "   AND NVL(p.sequencial_produto, 0) =\n"
         "       DECODE(:SEQUENCIAL_PRODUTO, 0, NVL(p.sequencial_produto, 0), :SEQUENCIAL_PRODUTO)\n"
         "   AND NVL(p.origem, '0') = DECODE(:ORIGEM, '0', NVL(p.origem, '0'), :ORIGEM)\n" +
         almoxarifado;
}

// RESTANTE is the standard quantity minus the live boxes, floored at 0. For example, 40 and 35
// give 5 and the pallet is listed, while 40 and 42 give 0 and it is not. Only pallets without an
// address qualify. order_by is pasted after ORDER BY unchanged and may name any column of base or
// RESTANTE.
std::string pallets_com_espaco_sql(const std::string& base, std::string_view order_by) {
  // RESTANTE is computed one level below its filter because a column alias cannot be used in the
  // WHERE of the SELECT that defines it.
  return "SELECT tmp2.* FROM (\n"
         "  SELECT tmp.*,\n"
         "         CASE WHEN (tmp.quantidade_padrao - tmp.quantidade_caixas) < 0 THEN 0\n"
         "              ELSE tmp.quantidade_padrao - tmp.quantidade_caixas END RESTANTE\n"
         "    FROM (" +
         base +
         ") tmp\n"
         "   WHERE tmp.id_endereco_almoxarifado IS NULL) tmp2\n"
         " WHERE tmp2.restante > 0\n"
         " ORDER BY " +
         std::string(order_by);
}

// `where` is pasted after WHERE unchanged and must be a complete condition; rows always come back
// ordered by ID_MODELO_PALLET.
std::string modelo_pallet_sql(std::string_view where) {
  return "SELECT m.ID_MODELO_PALLET, m.DESCRICAO, m.DATA_CRIACAO, m.USUARIO_CRIACAO, m.TIPO,\n"
         "       m.INFORMAR_CLIENTE, m.INFORMAR_ORDEM_VENDA, m.INFORMAR_TARA_PALLET,\n"
         "       m.INFORMAR_TARA_RACK, m.INFORMAR_TARA_STRETCH, m.INFORMAR_TARA_CANTONEIRA,\n"
         "       m.DESMONTAR_PALLET, m.ID_LAYOUT_PALLET, m.ID_LAYOUT_CAIXA, m.QUANTIDADE_PADRAO,\n"
         "       m.QUANTIDADE_MINIMA, m.QUANTIDADE_MAXIMA, m.PERMITE_ALTERAR_CLIENTE,\n"
         "       m.PERMITE_ALTERAR_TARA_PALLET, m.PERMITE_ALTERAR_TARA_RACK,\n"
         "       m.PERMITE_ALTERAR_STRETCH, m.PERMITE_ALTERAR_TARA_CANTONEI,\n"
         "       m.PERMITE_ALTERAR_ORDEM_VENDA, m.CODIGO_CLIENTE, m.TARA_PALLET, m.TARA_RACK,\n"
         "       m.TARA_STRETCH, m.TARA_CANTONEIRA\n"
         "  FROM zenda_pcp.modelo_pallet m\n"
         " WHERE " +
         std::string(where) +
         "\n"
         " ORDER BY m.ID_MODELO_PALLET";
}

#undef PALLET_CAIXA_VIVA

}  // namespace services::pallet
