-- A dock read finds these rows without a scan.
CREATE INDEX zenda_ven.ix_consistencia_item_pallet ON zenda_ven.consistencia_item_recepcao (ID_PALLET);
