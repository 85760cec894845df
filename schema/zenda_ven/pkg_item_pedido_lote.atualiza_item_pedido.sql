-- Stand-in: recomputes an order item from its loaded boxes: the weight
-- loaded, and what was shipped in the item's unit (weight for items sold by
-- weight "P", pieces otherwise).
CREATE PROCEDURE zenda_ven.pkg_item_pedido_lote.atualiza_item_pedido(p_sequencial_item_pedido IN NUMBER) AS
UPDATE zenda_ven.item_pedido
   SET QUANTIDADE_PESO = (SELECT NVL(SUM(ipl.PESO), 0) FROM zenda_ven.item_pedido_lote ipl
                           WHERE ipl.SEQUENCIAL_ITEM_PEDIDO = :p_sequencial_item_pedido),
       QUANTIDADE_EXPEDIDO = (SELECT NVL(SUM(DECODE(ip2.TIPO_UNIDADE_MEDIDA, 'P', ipl.PESO, NVL(ipl.QUANTIDADE, 1))), 0)
                                FROM zenda_ven.item_pedido_lote ipl, zenda_ven.item_pedido ip2
                               WHERE ipl.SEQUENCIAL_ITEM_PEDIDO = :p_sequencial_item_pedido
                                 AND ip2.SEQUENCIAL_ITEM_PEDIDO = ipl.SEQUENCIAL_ITEM_PEDIDO)
 WHERE SEQUENCIAL_ITEM_PEDIDO = :p_sequencial_item_pedido
