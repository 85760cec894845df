-- Items of a production order (a weighing finds its order's item and
-- destination by order and product).
CREATE INDEX zenda_pcp.ix_item_tabela_pcp_tabela ON zenda_pcp.item_tabela_pcp (ID_TABELA_PCP, SEQUENCIAL_PRODUTO);
