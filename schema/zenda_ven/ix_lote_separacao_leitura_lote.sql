-- The readings of a replenishment plan are read without a scan.
CREATE INDEX zenda_ven.ix_lote_separacao_leitura_lote ON zenda_ven.lote_separacao_leitura (ID_LOTE_SEPARACAO, SEQUENCIAL_PRODUTO);
