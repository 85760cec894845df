-- A receiving item's stock lot is found without a scan.
CREATE INDEX zenda_pcp.ix_lote_entrada_item_recepcao ON zenda_pcp.lote_entrada (ID_ITEM_RECEPCAO_PRODUTO);
