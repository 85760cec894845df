-- The address check looks an address up in one inventory.
CREATE INDEX zenda_pcp.ix_inventario_endereco ON zenda_pcp.inventario_endereco (ID_INVENTARIO, ID_ENDERECO_ALMOXARIFADO);
