-- Separation lot ids.
CREATE SEQUENCE zenda_pcp.sq_lote_separacao START WITH 1 CACHE 20;
