-- The entries of a chamber plan.
CREATE INDEX zenda_pec.ix_reg_entrada_camara_plano ON zenda_pec.registro_entrada_camara (ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE);
