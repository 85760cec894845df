-- Stand-in: whether a box may leave for sale: 1 when a live lot with that box
-- number is addressed in a chamber not available for sale, 2 when its
-- product's release time (hours after production) has not passed, else 0.
CREATE FUNCTION zenda_mat.pkg_saldo_estoque.valida_bloqueio_producao(p_codigo_empresa IN NUMBER, p_codigo_material IN NUMBER, p_numero_caixa IN VARCHAR2) RETURN NUMBER AS
SELECT CASE WHEN EXISTS (SELECT 1 FROM zenda_pcp.lote_entrada le_b, zenda_mat.endereco_almoxarifado ea_b, zenda_mat.camara c_b
                          WHERE le_b.NUMERO_CAIXA = :p_numero_caixa AND NVL(le_b.EXPEDIDO, 0) = 0 AND NVL(le_b.CANCELADO, 0) = 0
                            AND ea_b.ID_ENDERECO_ALMOXARIFADO = le_b.ID_ENDERECO_ALMOXARIFADO
                            AND c_b.ID_CAMARA = ea_b.ID_CAMARA AND NVL(c_b.NAO_DISPONIVEL_VENDA, 0) = 1) THEN 1
            WHEN EXISTS (SELECT 1 FROM zenda_pcp.lote_entrada le_b, zenda_ven.produto pr_b
                          WHERE le_b.NUMERO_CAIXA = :p_numero_caixa AND NVL(le_b.EXPEDIDO, 0) = 0 AND NVL(le_b.CANCELADO, 0) = 0
                            AND pr_b.SEQUENCIAL_PRODUTO = le_b.SEQUENCIAL_PRODUTO
                            AND le_b.DATA_PRODUCAO + NVL(pr_b.TEMPO_LIBERACAO_VENDA, 0) / 24 > SYSDATE) THEN 2
            ELSE 0 END FROM DUAL
