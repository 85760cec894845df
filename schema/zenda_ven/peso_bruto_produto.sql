-- Stand-in: the gross weight of a product's packaging for a number of pieces
-- (individual packaging per piece, the collective one, plus an extra tare).
CREATE FUNCTION zenda_ven.peso_bruto_produto(p_sequencial_produto IN NUMBER, p_peso IN NUMBER, p_pecas IN NUMBER, p_caixas IN NUMBER, p_tara IN NUMBER) RETURN NUMBER AS
SELECT NVL(pbp_produto.EMBALAGEM_INDIVIDUAL, 0) * NVL(:p_pecas, 1) + NVL(pbp_produto.EMBALAGEM_COLETIVA, 0) + NVL(:p_tara, 0) FROM zenda_ven.produto pbp_produto WHERE pbp_produto.SEQUENCIAL_PRODUTO = :p_sequencial_produto
