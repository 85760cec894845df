-- Quarter weighings: the quarter (stock lot) cut from a carcass half
-- (BANDA 1 or 2); a reversed weighing has DATA_ESTORNO.
CREATE TABLE zenda_pcp.quarteio (
  ID_QUARTEIO NUMBER(38) NOT NULL,
  ID_LOTE_ENTRADA NUMBER(38),
  ID_REGISTRO_ABATE NUMBER(38),
  BANDA NUMBER(1),
  PESO NUMBER(12,3),
  DATA_QUARTEIO DATE,
  DATA_ESTORNO DATE,
  CONSTRAINT PK_QUARTEIO PRIMARY KEY (ID_QUARTEIO));
