-- The production-order rows of an order.
CREATE INDEX zenda_pcp.ix_ordem_producao_tabela ON zenda_pcp.ordem_producao (ID_TABELA_PCP);
