-- Loaded boxes by order item (recomputing an item, a load list's boxes).
CREATE INDEX zenda_ven.ix_item_pedido_lote_item ON zenda_ven.item_pedido_lote (SEQUENCIAL_ITEM_PEDIDO);
