-- Stand-in: one part of an address as the business system reads it from
-- the address description "street-level-position" ('NIVEL': the level).
CREATE FUNCTION zenda_mat.pkg_endereco_almoxarifado.dados_endereco(p_id_camara IN NUMBER, p_descricao IN VARCHAR2, p_dado IN VARCHAR2) RETURN VARCHAR2 AS
SELECT CASE WHEN UPPER(:p_dado) = 'NIVEL' THEN REGEXP_SUBSTR(:p_descricao, '[^-]+', 1, 2) END FROM DUAL
