-- A scanned box label finds its stock lots without a scan.
CREATE INDEX zenda_pcp.ix_lote_entrada_numero_caixa ON zenda_pcp.lote_entrada (NUMERO_CAIXA);
