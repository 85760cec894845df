-- Ids of count releases (the name is cut at 30 characters).
CREATE SEQUENCE zenda_pcp.sq_controle_contagem_inventari START WITH 100000;
