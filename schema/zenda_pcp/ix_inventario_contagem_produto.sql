-- Totals and the last label read go from an inventory's product lines to their count rows.
CREATE INDEX zenda_pcp.ix_inventario_contagem_produto ON zenda_pcp.inventario_contagem (ID_INVENTARIO_PRODUTO, NUMERO_CONTAGEM);
