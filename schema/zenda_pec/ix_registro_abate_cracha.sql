-- Badge reads select one day's carcasses of a company by badge number.
CREATE INDEX zenda_pec.ix_registro_abate_cracha ON zenda_pec.registro_abate (DATA_ABATE, CODIGO_EMPRESA, CRACHA);
