-- Slaughter lots the business system disqualified for a market destination;
-- read by the stand-in of zenda_pec.desclassifica_destino_abate.
CREATE TABLE zenda_pec.lote_abate_desclassificado (
  ID_LOTE_ABATE NUMBER(38) NOT NULL,
  ID_DESTINO_ABATE NUMBER(38) NOT NULL,
  CONSTRAINT PK_LOTE_ABATE_DESCLASSIFICADO PRIMARY KEY (ID_LOTE_ABATE, ID_DESTINO_ABATE));
