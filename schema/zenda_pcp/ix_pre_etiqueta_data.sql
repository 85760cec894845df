-- Pre-labels of a day (the latest pre-labels of a weighing).
CREATE INDEX zenda_pcp.ix_pre_etiqueta_data ON zenda_pcp.pre_etiqueta (DATA_CRIACAO);
