-- Ids of printer-graphics print log rows.
CREATE SEQUENCE zenda_pcp.sq_arquivos_grf_impressao START WITH 1;
