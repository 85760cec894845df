CREATE SEQUENCE zenda_pcp.sq_quebra_peso_abate;
