-- A lot's ledger entries are found without a scan.
CREATE INDEX zenda_ven.ix_conta_corrente_produto_lote ON zenda_ven.conta_corrente_produto (ID_LOTE_ENTRADA);
