-- Tracked-input consumption ids.
CREATE SEQUENCE zenda_pcp.sq_entrada_insumos_rastreados START WITH 1;
