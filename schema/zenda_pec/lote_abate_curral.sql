-- The pens of a slaughter lot: heads of one species received in one cattle reception.
CREATE TABLE zenda_pec.lote_abate_curral (
  ID_LOTE_ABATE_CURRAL NUMBER(38) NOT NULL,
  ID_LOTE_ABATE NUMBER(38),
  ID_RECEBIMENTO_GADO NUMBER(38),
  ID_ESPECIE_GADO NUMBER(38),
  QUANTIDADE NUMBER(10),
  CONSTRAINT PK_LOTE_ABATE_CURRAL PRIMARY KEY (ID_LOTE_ABATE_CURRAL));
