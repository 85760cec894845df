-- The scans of a check are read without a scan of the table.
CREATE INDEX zenda_ven.ix_separacao_conferencia_item_conf ON zenda_ven.separacao_conferencia_item (ID_SEPARACAO_CONFERENCIA);
