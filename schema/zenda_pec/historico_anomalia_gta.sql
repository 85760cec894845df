-- Motives registered against a transport permit (kept by the business system).
CREATE TABLE zenda_pec.historico_anomalia_gta (
  ID_HISTORICO_ANOMALIA_GTA NUMBER(38) NOT NULL,
  ID_GTA NUMBER(38),
  MOTIVO_DESCLASSIFICACAO VARCHAR2(20),
  CONSTRAINT PK_HISTORICO_ANOMALIA_GTA PRIMARY KEY (ID_HISTORICO_ANOMALIA_GTA));
