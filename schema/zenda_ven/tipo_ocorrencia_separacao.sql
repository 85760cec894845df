-- Occurrence types of picking and replenishment, as the business system
-- keeps them; ENCERRA_ITEM 'S' closes the item it is recorded on.
CREATE TABLE zenda_ven.tipo_ocorrencia_separacao (
  CODIGO_OCORRENCIA NUMBER(10) NOT NULL,
  DESCRICAO VARCHAR2(60),
  DESCRICAO_DETALHADA VARCHAR2(400),
  ENCERRA_ITEM VARCHAR2(1),
  CONSTRAINT PK_TIPO_OCORRENCIA_SEPARACAO PRIMARY KEY (CODIGO_OCORRENCIA));
