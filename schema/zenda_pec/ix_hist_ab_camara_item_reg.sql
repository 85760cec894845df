-- The exit of a half (label reads at the chamber door).
CREATE INDEX zenda_pec.ix_hist_ab_camara_item_reg ON zenda_pec.historico_abertura_camara_item (ID_REGISTRO_ABATE, BANDA);
