-- A customer's terms for a product line: the oldest production (in days at
-- delivery) it accepts.
CREATE TABLE zenda_ven.linha_cliente (
  SEQUENCIAL_LINHA_CLIENTE NUMBER(38) NOT NULL,
  SEQUENCIAL_LINHA NUMBER(38),
  CODIGO_CLIENTE NUMBER(38),
  LIMITE_DATA_PRODUCAO NUMBER(10),
  CONSTRAINT PK_LINHA_CLIENTE PRIMARY KEY (SEQUENCIAL_LINHA_CLIENTE));
