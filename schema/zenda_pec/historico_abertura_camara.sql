-- Chamber plans: one filling of one chamber for one slaughter day of a
-- production line, with its closing and opening (time and temperature) and
-- the eligibility (market destination) the chamber holds.
CREATE TABLE zenda_pec.historico_abertura_camara (
  ID_HISTORICO_ABERTURA_CAMARA NUMBER(38) NOT NULL,
  ID_LINHA_PRODUCAO NUMBER(38),
  ID_CAMARA NUMBER(38),
  DATA_ABATE DATE,
  MATURACAO NUMBER(1),
  DATA_FECHAMENTO_CAMARA DATE,
  TEMPERATURA_FECHAMENTO NUMBER(6,2),
  DATA_ABERTURA_CAMARA DATE,
  TEMPERATURA_ABERTURA NUMBER(6,2),
  ID_DESTINO_ABATE NUMBER(38),
  CONSTRAINT PK_HISTORICO_ABERTURA_CAMARA PRIMARY KEY (ID_HISTORICO_ABERTURA_CAMARA));
