-- Rebuilds a receiving order's label history: every consistency record of
-- the order's invoice whose box was not received yet is pending.
CREATE PROCEDURE zenda_ven.pkg_historico_recepcao_produto.gera_historico_recepcao(p_id_recepcao_produto IN NUMBER) AS
DELETE FROM zenda_ven.historico_recepcao_produto WHERE ID_RECEPCAO_PRODUTO = :p_id_recepcao_produto AND NVL(JUSTIFICADO, 0) = 0;
INSERT INTO zenda_ven.historico_recepcao_produto (ID_HISTORICO_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, JUSTIFICADO)
SELECT c.ID_CONSISTENCIA_ITEM_RECEPCAO, r.ID_RECEPCAO_PRODUTO, c.NUMERO_CAIXA, 0
  FROM zenda_ven.recepcao_produto r, zenda_ven.consistencia_item_recepcao c
 WHERE r.ID_RECEPCAO_PRODUTO = :p_id_recepcao_produto
   AND c.NUMERO_DOCUMENTO = r.NUMERO_NOTA_ENTRADA
   AND NVL(c.SERIE, ' ') = NVL(r.SERIE, ' ')
   AND c.CODIGO_EMPRESA_DESTINO = r.CODIGO_EMPRESA
   AND NOT EXISTS (SELECT 1 FROM zenda_ven.item_recepcao_produto i
                    WHERE i.ID_RECEPCAO_PRODUTO = r.ID_RECEPCAO_PRODUTO AND i.NUMERO_CAIXA = c.NUMERO_CAIXA)
   AND NOT EXISTS (SELECT 1 FROM zenda_ven.historico_recepcao_produto h
                    WHERE h.ID_HISTORICO_RECEPCAO_PRODUTO = c.ID_CONSISTENCIA_ITEM_RECEPCAO);
