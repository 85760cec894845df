-- A box's inventory cancellations are found without a scan.
CREATE INDEX zenda_pcp.ix_inventario_canceladas_lote ON zenda_pcp.inventario_canceladas (ID_LOTE_ENTRADA);
