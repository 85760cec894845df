-- Ids of inventory product lines.
CREATE SEQUENCE zenda_pcp.sq_inventario_produto START WITH 100000;
