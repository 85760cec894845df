-- Occurrence types of picking as the business system shows them.
CREATE VIEW zenda_ven.v_separacao_ocorrencias AS
SELECT t.CODIGO_OCORRENCIA, t.DESCRICAO, t.DESCRICAO_DETALHADA, t.ENCERRA_ITEM
  FROM zenda_ven.tipo_ocorrencia_separacao t
