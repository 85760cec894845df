-- The orders of a line programmed for a day.
CREATE INDEX zenda_pcp.ix_tabela_pcp_linha_data ON zenda_pcp.tabela_pcp (ID_LINHA_PRODUCAO, DATA_PROGRAMACAO);
