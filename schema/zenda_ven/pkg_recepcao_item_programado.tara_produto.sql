-- Tare of a product for a company and a hook count: "E" the packaging's,
-- "C" the box's, without a type the product's own (packaging plus box).
CREATE FUNCTION zenda_ven.pkg_recepcao_item_programado.tara_produto(p_codigo_empresa IN NUMBER, p_sequencial_produto IN NUMBER, p_quantidade IN NUMBER, p_ganchos IN NUMBER, p_tipo IN VARCHAR2 DEFAULT NULL) RETURN NUMBER AS
SELECT NVL(MAX(CASE WHEN :p_tipo = 'E' THEN NVL(tara_p.EMBALAGEM_INDIVIDUAL, 0) * :p_quantidade WHEN :p_tipo = 'C' THEN NVL(tara_p.EMBALAGEM_COLETIVA, 0) ELSE NVL(tara_p.EMBALAGEM_INDIVIDUAL, 0) * :p_quantidade + NVL(tara_p.EMBALAGEM_COLETIVA, 0) END), 0) * 1.0 FROM zenda_ven.produto tara_p WHERE tara_p.SEQUENCIAL_PRODUTO = :p_sequencial_produto
