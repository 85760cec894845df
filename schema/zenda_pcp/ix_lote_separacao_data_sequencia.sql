-- The day's highest separation lot number.
CREATE INDEX zenda_pcp.ix_lote_separacao_data_sequencia ON zenda_pcp.lote_separacao (DATA_LOTE, SEQUENCIA_LOTE);
