-- Pre-labels of a separation lot (its sample count).
CREATE INDEX zenda_pcp.ix_pre_etiqueta_lote ON zenda_pcp.pre_etiqueta (ID_LOTE_SEPARACAO);
