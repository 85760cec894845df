-- Whether a box was loaded on a customer order is answered without a scan.
CREATE INDEX zenda_ven.ix_item_pedido_lote_caixa ON zenda_ven.item_pedido_lote (NUMERO_CAIXA);
