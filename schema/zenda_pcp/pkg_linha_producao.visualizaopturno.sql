-- Stand-in: whether a production order is shown in the line's current shift;
-- every order is.
CREATE FUNCTION zenda_pcp.pkg_linha_producao.visualizaopturno(p_id_tabela_pcp IN NUMBER, p_id_linha_producao IN NUMBER, p_tipo IN VARCHAR2) RETURN NUMBER AS
SELECT 1 FROM DUAL
