-- The released count of an inventory is read on every count read.
CREATE INDEX zenda_pcp.ix_controle_contagem_invent ON zenda_pcp.controle_contagem_inventario (ID_INVENTARIO, NUMERO_CONTAGEM_LIBERADA);
