-- Separation lots of a day: the current lot of a product and the day's
-- highest lot number.
CREATE INDEX zenda_pcp.ix_lote_separacao_data_produto ON zenda_pcp.lote_separacao (DATA_LOTE, SEQUENCIAL_PRODUTO);
