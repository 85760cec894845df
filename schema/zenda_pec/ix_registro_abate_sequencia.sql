-- A carcass by slaughter day and sequence number (automatic classification).
CREATE INDEX zenda_pec.ix_registro_abate_sequencia ON zenda_pec.registro_abate (DATA_ABATE, SEQUENCIA_ABATE);
