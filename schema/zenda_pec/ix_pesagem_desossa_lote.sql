-- The deboning weighing that consumed a box is found without a scan.
CREATE INDEX zenda_pec.ix_pesagem_desossa_lote ON zenda_pec.pesagem_desossa (ID_LOTE_ENTRADA);
