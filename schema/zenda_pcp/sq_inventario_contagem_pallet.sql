-- Ids of pallet counts.
CREATE SEQUENCE zenda_pcp.sq_inventario_contagem_pallet START WITH 100000;
