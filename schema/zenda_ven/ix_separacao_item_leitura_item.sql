-- The readings of an item are read without a scan.
CREATE INDEX zenda_ven.ix_separacao_item_leitura_item ON zenda_ven.separacao_item_leitura (ID_SEPARACAO_ITEM);
