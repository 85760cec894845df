-- Ids of production checks (drawn by the dock terminals).
CREATE SEQUENCE zenda_pcp.sq_conferencia_producao START WITH 1;
