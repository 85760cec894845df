-- Boxes counted on a pallet, for the pallet totals.
CREATE INDEX zenda_pcp.ix_inventario_contagem_pallet ON zenda_pcp.inventario_contagem (ID_PALLET);
