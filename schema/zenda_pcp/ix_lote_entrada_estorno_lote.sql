-- A box's reversals are found without a scan.
CREATE INDEX zenda_pcp.ix_lote_entrada_estorno_lote ON zenda_pcp.lote_entrada_estorno (ID_LOTE_ENTRADA);
