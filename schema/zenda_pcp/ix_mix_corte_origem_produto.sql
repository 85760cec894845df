-- The cut mixes that start from a product.
CREATE INDEX zenda_pcp.ix_mix_corte_origem_produto ON zenda_pcp.mix_corte_origem (SEQUENCIAL_PRODUTO);
