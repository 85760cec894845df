-- The boxes made for a production order.
CREATE INDEX zenda_pcp.ix_lote_entrada_tabela_pcp ON zenda_pcp.lote_entrada (ID_TABELA_PCP);
