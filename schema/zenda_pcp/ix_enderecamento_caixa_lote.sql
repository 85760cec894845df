-- A box's addressing history is found without a scan.
CREATE INDEX zenda_pcp.ix_enderecamento_caixa_lote ON zenda_pcp.enderecamento_caixa (ID_LOTE_ENTRADA);
