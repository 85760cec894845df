-- A dock read finds these rows without a scan.
CREATE INDEX zenda_ven.ix_item_recepcao_produto_caixa ON zenda_ven.item_recepcao_produto (NUMERO_CAIXA);
