-- Pre-label ids.
CREATE SEQUENCE zenda_pcp.sq_pre_etiqueta START WITH 1 CACHE 20;
