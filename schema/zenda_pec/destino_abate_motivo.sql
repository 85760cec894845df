-- Which disqualification motives make a carcass ineligible for a market destination.
CREATE TABLE zenda_pec.destino_abate_motivo (
  ID_DESTINO_ABATE NUMBER(38) NOT NULL,
  SIGLA_MOTIVO VARCHAR2(20) NOT NULL,
  DESCLASSIFICA NUMBER(1),
  CONSTRAINT PK_DESTINO_ABATE_MOTIVO PRIMARY KEY (ID_DESTINO_ABATE, SIGLA_MOTIVO));
