-- The reservations of an order item are read without a scan.
CREATE INDEX zenda_ven.ix_item_reserva_pallet_item ON zenda_ven.item_reserva_pallet (SEQUENCIAL_ITEM_PEDIDO);
