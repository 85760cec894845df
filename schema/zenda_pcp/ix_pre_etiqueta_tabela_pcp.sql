-- Pre-labels of a production order and product by creation time (the
-- weighing's latest pre-labels of the day, and the order's lookups).
CREATE INDEX zenda_pcp.ix_pre_etiqueta_tabela_pcp ON zenda_pcp.pre_etiqueta (ID_TABELA_PCP, SEQUENCIAL_PRODUTO, DATA_CRIACAO);
