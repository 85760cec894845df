-- The items of a layout are read without a scan.
CREATE INDEX zenda_pcp.ix_item_parametro_codigo_barras ON zenda_pcp.item_parametro_codigo_barras (ID_PARAMETRO_CODIGO_BARRAS);
