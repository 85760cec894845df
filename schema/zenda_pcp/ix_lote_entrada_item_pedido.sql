-- The stock lot of a loaded box is found without a scan.
CREATE INDEX zenda_pcp.ix_lote_entrada_item_pedido ON zenda_pcp.lote_entrada (ID_ITEM_PEDIDO_LOTE);
