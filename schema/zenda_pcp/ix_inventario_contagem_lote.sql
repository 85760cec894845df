-- The already-read check finds a box's count rows through its lots.
CREATE INDEX zenda_pcp.ix_inventario_contagem_lote ON zenda_pcp.inventario_contagem (ID_LOTE_ENTRADA, NUMERO_CONTAGEM);
