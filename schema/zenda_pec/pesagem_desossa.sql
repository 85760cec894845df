-- Deboning weighings: stock lots consumed by a production order.
CREATE TABLE zenda_pec.pesagem_desossa (
  ID_PESAGEM_DESOSSA NUMBER(38) NOT NULL,
  ID_LOTE_ENTRADA NUMBER(38),
  ID_ORDEM_PRODUCAO NUMBER(38),
  CONSTRAINT PK_PESAGEM_DESOSSA PRIMARY KEY (ID_PESAGEM_DESOSSA));
