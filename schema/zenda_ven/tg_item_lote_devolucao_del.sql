-- Taking a returned box back out removes its stock lot.
CREATE TRIGGER zenda_ven.tg_item_lote_devolucao_del AFTER DELETE ON zenda_ven.item_lote_devolucao
BEGIN
  DELETE FROM zenda_pcp.lote_entrada WHERE ID_ITEM_LOTE_DEVOLUCAO = OLD.ID_ITEM_LOTE_DEVOLUCAO;
END;
