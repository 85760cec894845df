-- The items of a cart are read without a scan.
CREATE INDEX zenda_ven.ix_separacao_item_separacao ON zenda_ven.separacao_item (ID_SEPARACAO);
