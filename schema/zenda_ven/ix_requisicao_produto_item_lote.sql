-- The requisition that consumed a box.
CREATE INDEX zenda_ven.ix_requisicao_produto_item_lote ON zenda_ven.requisicao_produto_item (ID_LOTE_ENTRADA);
