-- Business partners (customers, suppliers, cattle producers) by code.
CREATE TABLE zenda_ven.entidade (
  CODIGO_ENTIDADE NUMBER(38) NOT NULL,
  NOME VARCHAR2(100),
  ATIVA NUMBER(1),
  CONSTRAINT PK_ENTIDADE PRIMARY KEY (CODIGO_ENTIDADE));
