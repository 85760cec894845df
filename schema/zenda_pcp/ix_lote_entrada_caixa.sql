-- A dock read finds a box's stock lots without a scan.
CREATE INDEX zenda_pcp.ix_lote_entrada_caixa ON zenda_pcp.lote_entrada (NUMERO_CAIXA);
