-- Processes a production line runs (deboning, packing...): how the input and
-- the output are weighed ('A' automatic, else manual).
CREATE TABLE zenda_pcp.processo (
  ID_PROCESSO NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(60),
  PESAGEM_ENTRADA VARCHAR2(1),
  PESAGEM_SAIDA VARCHAR2(1),
  AGRUPAR NUMBER(1),
  IMPRIMIR_ETIQUETA NUMBER(1),
  CONSTRAINT PK_PROCESSO PRIMARY KEY (ID_PROCESSO));
