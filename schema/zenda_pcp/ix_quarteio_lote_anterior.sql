-- Cut-mix sources: the outputs cut from a source lot are found without a scan.
CREATE INDEX zenda_pcp.ix_quarteio_lote_anterior ON zenda_pcp.quarteio (ID_LOTE_ANTERIOR);
