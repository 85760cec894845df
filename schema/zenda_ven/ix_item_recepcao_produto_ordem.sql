-- A dock read finds these rows without a scan.
CREATE INDEX zenda_ven.ix_item_recepcao_produto_ordem ON zenda_ven.item_recepcao_produto (ID_RECEPCAO_PRODUTO);
