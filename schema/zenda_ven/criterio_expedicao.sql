-- Shipping criteria of an order item: production dates ("P"), validity
-- dates ("V") or a lot number ("L") the boxes must meet.
CREATE TABLE zenda_ven.criterio_expedicao (
  ID_CRITERIO_EXPEDICAO NUMBER(38) NOT NULL,
  SEQUENCIAL_ITEM_PEDIDO NUMBER(38),
  CRITERIO VARCHAR2(1),
  DATA_INICIAL DATE,
  DATA_FINAL DATE,
  NUMERO_LOTE VARCHAR2(30),
  QUANTIDADE NUMBER(12,3),
  CONSTRAINT PK_CRITERIO_EXPEDICAO PRIMARY KEY (ID_CRITERIO_EXPEDICAO));
