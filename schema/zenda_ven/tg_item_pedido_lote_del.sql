-- As the business system does: a box taken off its order item is a live
-- stock lot again.
CREATE TRIGGER zenda_ven.tg_item_pedido_lote_del AFTER DELETE ON zenda_ven.item_pedido_lote
FOR EACH ROW
BEGIN
  UPDATE zenda_pcp.lote_entrada SET ID_ITEM_PEDIDO_LOTE = NULL
   WHERE ID_ITEM_PEDIDO_LOTE = OLD.ID_ITEM_PEDIDO_LOTE;
END;
