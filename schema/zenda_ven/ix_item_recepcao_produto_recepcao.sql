-- The items of a receiving order are read without a scan.
CREATE INDEX zenda_ven.ix_item_recepcao_produto_recepcao ON zenda_ven.item_recepcao_produto (ID_RECEPCAO_PRODUTO);
