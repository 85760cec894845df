-- The outputs of a cut mix.
CREATE INDEX zenda_pcp.ix_mix_corte_derivado_mix ON zenda_pcp.mix_corte_derivado (ID_MIX_CORTE);
