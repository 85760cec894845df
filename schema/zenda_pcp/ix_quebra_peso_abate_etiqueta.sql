-- The re-weighings of a label read.
CREATE INDEX zenda_pcp.ix_quebra_peso_abate_etiqueta ON zenda_pcp.quebra_peso_abate (ETIQUETA_LIDA);
