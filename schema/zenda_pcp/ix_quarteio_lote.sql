-- A quarter's weighing is found from its stock lot without a scan.
CREATE INDEX zenda_pcp.ix_quarteio_lote ON zenda_pcp.quarteio (ID_LOTE_ENTRADA);
