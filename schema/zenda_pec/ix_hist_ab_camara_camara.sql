-- The plans of a chamber on a slaughter day (occupation by rails).
CREATE INDEX zenda_pec.ix_hist_ab_camara_camara ON zenda_pec.historico_abertura_camara (ID_CAMARA, DATA_ABATE);
