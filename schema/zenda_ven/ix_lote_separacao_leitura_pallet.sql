-- Whether a pallet is reserved is answered without a scan.
CREATE INDEX zenda_ven.ix_lote_separacao_leitura_pallet ON zenda_ven.lote_separacao_leitura (ID_PALLET);
