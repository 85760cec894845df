-- A dock read finds these rows without a scan.
CREATE INDEX zenda_ven.ix_consistencia_item_caixa ON zenda_ven.consistencia_item_recepcao (NUMERO_CAIXA);
