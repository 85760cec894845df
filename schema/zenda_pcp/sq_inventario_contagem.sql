-- Ids of count rows.
CREATE SEQUENCE zenda_pcp.sq_inventario_contagem START WITH 100000;
