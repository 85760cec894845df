-- A received box taken off its receiving order leaves stock with it, and the
-- sending plant's announcement of the box is free again.
CREATE TRIGGER zenda_ven.tg_item_recepcao_produto_exclui AFTER DELETE ON zenda_ven.item_recepcao_produto
FOR EACH ROW
BEGIN
  DELETE FROM zenda_pcp.lote_entrada WHERE ID_ITEM_RECEPCAO_PRODUTO = OLD.ID_ITEM_RECEPCAO_PRODUTO;
  UPDATE zenda_ven.consistencia_item_recepcao SET ID_ITEM_RECEPCAO_PRODUTO = NULL, ID_LOTE_ENTRADA = NULL
   WHERE ID_ITEM_RECEPCAO_PRODUTO = OLD.ID_ITEM_RECEPCAO_PRODUTO;
END;
