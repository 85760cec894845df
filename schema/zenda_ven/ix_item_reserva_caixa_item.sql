-- The reserved boxes of an order item are read without a scan.
CREATE INDEX zenda_ven.ix_item_reserva_caixa_item ON zenda_ven.item_reserva_caixa (SEQUENCIAL_ITEM_PEDIDO);
