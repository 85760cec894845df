-- The cut mixes of an order.
CREATE INDEX zenda_pcp.ix_item_tabela_pcp_mix_tabela ON zenda_pcp.item_tabela_pcp_mix (ID_TABELA_PCP);
