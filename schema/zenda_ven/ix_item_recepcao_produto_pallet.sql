-- The receiving items placed on a pallet are found without a scan.
CREATE INDEX zenda_ven.ix_item_recepcao_produto_pallet ON zenda_ven.item_recepcao_produto (ID_PALLET);
