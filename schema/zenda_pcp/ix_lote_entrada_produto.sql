-- The stock of a product (address suggestions) is read without a scan.
CREATE INDEX zenda_pcp.ix_lote_entrada_produto ON zenda_pcp.lote_entrada (SEQUENCIAL_PRODUTO, EXPEDIDO, CANCELADO);
