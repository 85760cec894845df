-- The checks of a cart are read without a scan.
CREATE INDEX zenda_ven.ix_separacao_conferencia_separacao ON zenda_ven.separacao_conferencia (ID_SEPARACAO);
