-- An order's items are found without a scan, and its highest pallet (the
-- dock's last pallet of the order) is read from the index alone.
CREATE INDEX zenda_ven.ix_item_recepcao_produto_ordem ON zenda_ven.item_recepcao_produto (ID_RECEPCAO_PRODUTO, ID_PALLET);
