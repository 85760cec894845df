-- Stand-in: the next box number of a production line, nine digits.
CREATE FUNCTION zenda_pcp.pkg_lote_entrada.gera_numero_caixa(p_id_linha_producao IN NUMBER) RETURN VARCHAR2 AS
SELECT LPAD(zenda_pcp.sq_numero_caixa.NEXTVAL, 9, '0') FROM DUAL
