-- Stand-in: the state of the latest hour-history entry of a production order
-- ('A' active, 'S', 'E', ...), read from the state table tests seed.
CREATE FUNCTION zenda_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp IN NUMBER) RETURN VARCHAR2 AS
SELECT h.SITUACAO_HISTORICO FROM zenda_pcp.historico_horas_tabela_pcp h WHERE h.ID_TABELA_PCP = :p_id_tabela_pcp
