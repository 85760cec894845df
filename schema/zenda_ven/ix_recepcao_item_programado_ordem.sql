-- A receiving order's programmed products are found without a scan.
CREATE INDEX zenda_ven.ix_recepcao_item_programado_ordem ON zenda_ven.recepcao_item_programado (ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO);
