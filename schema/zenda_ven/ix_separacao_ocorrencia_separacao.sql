-- The occurrences of a cart are read without a scan.
CREATE INDEX zenda_ven.ix_separacao_ocorrencia_separacao ON zenda_ven.separacao_ocorrencia (ID_SEPARACAO);
