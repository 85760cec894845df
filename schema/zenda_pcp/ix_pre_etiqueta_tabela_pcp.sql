-- Pre-labels of a production order.
CREATE INDEX zenda_pcp.ix_pre_etiqueta_tabela_pcp ON zenda_pcp.pre_etiqueta (ID_TABELA_PCP, SEQUENCIAL_PRODUTO);
