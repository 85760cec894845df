-- The load lists of a replenishment plan are read without a scan.
CREATE INDEX zenda_ven.ix_romaneio_separacao_lote ON zenda_ven.romaneio_separacao (ID_LOTE_SEPARACAO);
