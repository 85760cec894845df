-- Stand-in: the next box number of a receiving of the company, nine digits.
CREATE FUNCTION zenda_ven.pkg_item_recepcao_produto.gera_numero_caixa(p_codigo_empresa IN NUMBER) RETURN VARCHAR2 AS
SELECT LPAD(zenda_ven.sq_item_recepcao_produto.NEXTVAL, 9, '0') FROM DUAL
