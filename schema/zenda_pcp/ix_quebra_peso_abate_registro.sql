-- The re-weighings of a half.
CREATE INDEX zenda_pcp.ix_quebra_peso_abate_registro ON zenda_pcp.quebra_peso_abate (ID_REGISTRO_ABATE, BANDA);
