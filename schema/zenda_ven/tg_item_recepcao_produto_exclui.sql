-- A received box taken off its receiving order leaves stock with it.
CREATE TRIGGER zenda_ven.tg_item_recepcao_produto_exclui AFTER DELETE ON zenda_ven.item_recepcao_produto
FOR EACH ROW
BEGIN
  DELETE FROM zenda_pcp.lote_entrada WHERE ID_LOTE_ENTRADA = OLD.ID_ITEM_RECEPCAO_PRODUTO;
END;
