-- Ear-tag checks look for carcasses of any day by ear tag.
CREATE INDEX zenda_pec.ix_registro_abate_brinco ON zenda_pec.registro_abate (NUMERO_BRINCO);
