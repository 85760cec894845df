-- Consumption rows naming a received label (free labels exclude them).
CREATE INDEX zenda_pcp.ix_entrada_insumos_lote ON zenda_pcp.entrada_insumos_rastreados (ID_LOTE_ENTRADA);
