-- The separations of a list are read without a scan.
CREATE INDEX zenda_ven.ix_separacao_romaneio ON zenda_ven.separacao (ID_ROMANEIO_SEPARACAO);
