-- Whether a pallet is blocked for replenishment is answered without a scan.
CREATE INDEX zenda_ven.ix_lote_separacao_ocorrencia_pallet ON zenda_ven.lote_separacao_ocorrencia (ID_PALLET);
