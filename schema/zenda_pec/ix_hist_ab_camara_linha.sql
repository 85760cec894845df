-- The plans of a production line by slaughter day.
CREATE INDEX zenda_pec.ix_hist_ab_camara_linha ON zenda_pec.historico_abertura_camara (ID_LINHA_PRODUCAO, DATA_ABATE);
