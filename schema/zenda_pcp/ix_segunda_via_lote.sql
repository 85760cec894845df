-- The copies of a box are read by its lot.
CREATE INDEX zenda_pcp.ix_segunda_via_lote ON zenda_pcp.segunda_via (ID_LOTE_ENTRADA);
