-- Whether a pallet is blocked by an occurrence is answered without a scan.
CREATE INDEX zenda_ven.ix_separacao_ocorrencia_pallet ON zenda_ven.separacao_ocorrencia (ID_PALLET);
