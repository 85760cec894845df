-- The components of a product's composition, one row each.
CREATE FUNCTION zenda_ven.pkg_produto.ppl_composicao(p_sequencial_produto IN NUMBER, p_nivel IN NUMBER, p_empresa IN NUMBER) RETURN NUMBER AS
SELECT comp_x.SEQUENCIAL_PRODUTO_COMPONENTE SEQUENCIAL_PRODUTO FROM zenda_ven.composicao comp_x WHERE comp_x.SEQUENCIAL_PRODUTO = :p_sequencial_produto
