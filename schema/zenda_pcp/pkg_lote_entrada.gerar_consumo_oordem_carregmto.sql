-- Books a received item's stock lot as consumed by a production table.
CREATE PROCEDURE zenda_pcp.pkg_lote_entrada.gerar_consumo_oordem_carregmto(p_id_tabela_pcp IN NUMBER, p_id_item_recepcao_produto IN NUMBER) AS
UPDATE zenda_pcp.lote_entrada SET ID_TABELA_PCP = :p_id_tabela_pcp, EXPEDIDO = 1
 WHERE ID_ITEM_RECEPCAO_PRODUTO = :p_id_item_recepcao_produto;
