-- The product line of a product in an inventory is looked up on every count row.
CREATE INDEX zenda_pcp.ix_inventario_produto ON zenda_pcp.inventario_produto (ID_INVENTARIO, SEQUENCIAL_PRODUTO);
