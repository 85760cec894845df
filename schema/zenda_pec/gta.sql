-- Animal transport permits (GTA); ID_LOTE_ABATE is set where permits are registered per lot.
CREATE TABLE zenda_pec.gta (
  ID_GTA NUMBER(38) NOT NULL,
  NUMERO_GTA VARCHAR2(30),
  ID_LOTE_ABATE NUMBER(38),
  DESCLASSIFICADO NUMBER(1),
  CONSTRAINT PK_GTA PRIMARY KEY (ID_GTA));
