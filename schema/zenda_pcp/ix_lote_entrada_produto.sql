-- The stock of a product (supplier check, address suggestions) without a scan.
CREATE INDEX zenda_pcp.ix_lote_entrada_produto ON zenda_pcp.lote_entrada (SEQUENCIAL_PRODUTO, EXPEDIDO, CANCELADO);
