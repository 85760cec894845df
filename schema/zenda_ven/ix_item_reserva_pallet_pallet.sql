-- Whether a pallet is reserved is answered without a scan.
CREATE INDEX zenda_ven.ix_item_reserva_pallet_pallet ON zenda_ven.item_reserva_pallet (ID_PALLET);
