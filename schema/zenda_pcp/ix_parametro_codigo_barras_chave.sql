-- A barcode's layout is found by the code's length.
CREATE INDEX zenda_pcp.ix_parametro_codigo_barras_chave ON zenda_pcp.parametro_codigo_barras (CAMPO_CHAVE);
