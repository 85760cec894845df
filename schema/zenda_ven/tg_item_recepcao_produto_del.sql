-- Taking a received box back out removes its stock lot.
CREATE TRIGGER zenda_ven.tg_item_recepcao_produto_del AFTER DELETE ON zenda_ven.item_recepcao_produto
BEGIN
  DELETE FROM zenda_pcp.lote_entrada WHERE ID_ITEM_RECEPCAO_PRODUTO = OLD.ID_ITEM_RECEPCAO_PRODUTO;
  UPDATE zenda_ven.consistencia_item_recepcao SET ID_ITEM_RECEPCAO_PRODUTO = NULL, ID_LOTE_ENTRADA = NULL
   WHERE ID_ITEM_RECEPCAO_PRODUTO = OLD.ID_ITEM_RECEPCAO_PRODUTO;
END;
