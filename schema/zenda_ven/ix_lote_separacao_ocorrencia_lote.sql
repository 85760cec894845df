-- The occurrences of a plan are read without a scan.
CREATE INDEX zenda_ven.ix_lote_separacao_ocorrencia_lote ON zenda_ven.lote_separacao_ocorrencia (ID_LOTE_SEPARACAO, SEQUENCIAL_PRODUTO);
