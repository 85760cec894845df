-- As the business system does: a loaded box's stock lot points to it.
CREATE TRIGGER zenda_ven.tg_item_pedido_lote_ins AFTER INSERT ON zenda_ven.item_pedido_lote
FOR EACH ROW
BEGIN
  UPDATE zenda_pcp.lote_entrada SET ID_ITEM_PEDIDO_LOTE = NEW.ID_ITEM_PEDIDO_LOTE
   WHERE ID_LOTE_ENTRADA = NEW.ID_LOTE;
END;
