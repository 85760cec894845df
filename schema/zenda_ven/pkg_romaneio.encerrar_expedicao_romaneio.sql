-- Stand-in: closes the shipping of a load list (all its orders) or of one
-- order in it: the orders are marked shipped and their loaded stock lots
-- leave stock; the load list is closed when no order is named.
CREATE PROCEDURE zenda_ven.pkg_romaneio.encerrar_expedicao_romaneio(p_sequencial_romaneio IN NUMBER, p_sequencial_pedido IN NUMBER DEFAULT NULL) AS
UPDATE zenda_pcp.lote_entrada SET EXPEDIDO = 1, DATA_MOVIMENTACAO_SAIDA = SYSDATE
 WHERE ID_ITEM_PEDIDO_LOTE IN (SELECT ipl.ID_ITEM_PEDIDO_LOTE FROM zenda_ven.item_pedido_lote ipl, zenda_ven.item_pedido ip, zenda_ven.pedido p
                                WHERE ip.SEQUENCIAL_ITEM_PEDIDO = ipl.SEQUENCIAL_ITEM_PEDIDO
                                  AND p.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO
                                  AND p.SEQUENCIAL_ROMANEIO = :p_sequencial_romaneio
                                  AND (:p_sequencial_pedido IS NULL OR p.SEQUENCIAL_PEDIDO = :p_sequencial_pedido));
UPDATE zenda_ven.pedido SET EXPEDIDO = 1
 WHERE SEQUENCIAL_ROMANEIO = :p_sequencial_romaneio
   AND (:p_sequencial_pedido IS NULL OR SEQUENCIAL_PEDIDO = :p_sequencial_pedido);
UPDATE zenda_ven.romaneio SET EXPEDICAO_ENCERRADA = 1
 WHERE SEQUENCIAL_ROMANEIO = :p_sequencial_romaneio AND :p_sequencial_pedido IS NULL
