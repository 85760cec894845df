-- A scanned EAN code is looked up without a scan.
CREATE INDEX zenda_ven.ix_produto_ean_codigo ON zenda_ven.produto_ean (CODIGO_EAN, CODIGO_EMPRESA);
