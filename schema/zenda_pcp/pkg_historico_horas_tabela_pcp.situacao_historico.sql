-- Stand-in: the state of the latest hour-history entry of a production order
-- ('A' active, 'S', 'E', ...), read from the state table tests seed.
CREATE FUNCTION zenda_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp IN NUMBER) RETURN VARCHAR2 AS
SELECT hhtp_estado.SITUACAO_HISTORICO FROM zenda_pcp.historico_horas_tabela_pcp hhtp_estado WHERE hhtp_estado.ID_TABELA_PCP = :p_id_tabela_pcp
