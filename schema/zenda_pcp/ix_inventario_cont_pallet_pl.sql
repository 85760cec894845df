-- A pallet's counts are looked up by pallet, count and address.
CREATE INDEX zenda_pcp.ix_inventario_cont_pallet_pl ON zenda_pcp.inventario_contagem_pallet (ID_PALLET, NUMERO_CONTAGEM, ID_INVENTARIO_ENDERECO);
