-- Replenishment plans: the load lists released for one day, whose pallets
-- are brought to the separation area.
CREATE TABLE zenda_ven.lote_separacao (
  ID_LOTE_SEPARACAO NUMBER(38) NOT NULL,
  CODIGO_EMPRESA NUMBER(38),
  DATA DATE,
  DESCRICAO VARCHAR2(100),
  DATA_INICIO DATE,
  DATA_CONCLUSAO DATE,
  CONSTRAINT PK_VEN_LOTE_SEPARACAO PRIMARY KEY (ID_LOTE_SEPARACAO));
