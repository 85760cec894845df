-- A line's re-weighings of one day (the cold-loss report).
CREATE INDEX zenda_pcp.ix_quebra_peso_abate_linha ON zenda_pcp.quebra_peso_abate (ID_LINHA_PRODUCAO, DATA_PESAGEM);
