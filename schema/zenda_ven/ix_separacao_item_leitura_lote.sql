-- A box's separation read is found without a scan.
CREATE INDEX zenda_ven.ix_separacao_item_leitura_lote ON zenda_ven.separacao_item_leitura (ID_LOTE_ENTRADA);
