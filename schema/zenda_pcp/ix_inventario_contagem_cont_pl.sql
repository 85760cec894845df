-- Count rows of one pallet count.
CREATE INDEX zenda_pcp.ix_inventario_contagem_cont_pl ON zenda_pcp.inventario_contagem (ID_INVENTARIO_CONTAGEM_PALLET);
