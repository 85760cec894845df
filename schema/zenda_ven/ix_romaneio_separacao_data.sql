-- The day's separation list is read without a scan.
CREATE INDEX zenda_ven.ix_romaneio_separacao_data ON zenda_ven.romaneio_separacao (DATA_SEPARACAO);
