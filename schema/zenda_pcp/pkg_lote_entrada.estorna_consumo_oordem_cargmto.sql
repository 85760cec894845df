-- Undoes the consumption of a received item's stock lot by a production table.
CREATE PROCEDURE zenda_pcp.pkg_lote_entrada.estorna_consumo_oordem_cargmto(p_id_item_recepcao_produto IN NUMBER) AS
UPDATE zenda_pcp.lote_entrada SET ID_TABELA_PCP = NULL, EXPEDIDO = 0
 WHERE ID_ITEM_RECEPCAO_PRODUTO = :p_id_item_recepcao_produto AND ID_TABELA_PCP IS NOT NULL;
