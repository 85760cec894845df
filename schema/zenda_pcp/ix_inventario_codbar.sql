-- Raw reads of one code in one inventory.
CREATE INDEX zenda_pcp.ix_inventario_codbar ON zenda_pcp.inventario_codbar (ID_INVENTARIO, CODBAR);
