-- A label read finds its layout's box-number item without a sort.
CREATE INDEX zenda_pcp.ix_item_param_cod_barras_col ON zenda_pcp.item_parametro_codigo_barras (ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, SEQUENCIA);
