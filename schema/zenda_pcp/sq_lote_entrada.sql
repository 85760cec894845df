-- Ids of the stock lots the server creates.
CREATE SEQUENCE zenda_pcp.sq_lote_entrada START WITH 1;
