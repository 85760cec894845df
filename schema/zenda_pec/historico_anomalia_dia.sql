-- Motives registered against an animal's DIA document (kept by the business system).
CREATE TABLE zenda_pec.historico_anomalia_dia (
  ID_HISTORICO_ANOMALIA_DIA NUMBER(38) NOT NULL,
  ID_DIA NUMBER(38),
  MOTIVO_DESCLASSIFICACAO VARCHAR2(20),
  CONSTRAINT PK_HISTORICO_ANOMALIA_DIA PRIMARY KEY (ID_HISTORICO_ANOMALIA_DIA));
