-- Ids of occurrences.
CREATE SEQUENCE zenda_pcp.sq_inventario_ocorrencias START WITH 100000;
