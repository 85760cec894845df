-- Stand-in: the state of a production order in the hour history
-- ('Iniciada', 'Programada', ...), read from the state table tests seed.
CREATE FUNCTION zenda_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp IN NUMBER) RETURN VARCHAR2 AS
SELECT hhtp_estado.SITUACAO_TABELA_PCP FROM zenda_pcp.historico_horas_tabela_pcp hhtp_estado WHERE hhtp_estado.ID_TABELA_PCP = :p_id_tabela_pcp
