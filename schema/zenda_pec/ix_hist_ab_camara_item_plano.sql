-- The exits of a chamber plan (its list and its occupation).
CREATE INDEX zenda_pec.ix_hist_ab_camara_item_plano ON zenda_pec.historico_abertura_camara_item (ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE);
