-- A carcass's entries (its latest entry on a label read).
CREATE INDEX zenda_pec.ix_reg_entrada_camara_reg ON zenda_pec.registro_entrada_camara (ID_REGISTRO_ABATE, DATA_ENTRADA);
