-- A pallet's boxes are found without a scan.
CREATE INDEX zenda_pcp.ix_lote_entrada_pallet ON zenda_pcp.lote_entrada (ID_PALLET);
