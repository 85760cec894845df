-- Slaughter lots: the animals of one cattle purchase slaughtered on one
-- day (DATA), in schedule order (SEQUENCIA).
CREATE TABLE zenda_pec.lote_abate (
  ID_LOTE_ABATE NUMBER(38) NOT NULL,
  DATA DATE,
  SEQUENCIA NUMBER(10),
  NUMERO_LOTE VARCHAR2(20),
  ID_DESTINO_ABATE NUMBER(38),
  ID_ORDEM_COMPRA_GADO NUMBER(38),
  CONSTRAINT PK_LOTE_ABATE PRIMARY KEY (ID_LOTE_ABATE));
