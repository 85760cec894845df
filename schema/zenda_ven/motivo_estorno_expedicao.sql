-- Reasons an operator gives for taking a loaded box off an order item.
CREATE TABLE zenda_ven.motivo_estorno_expedicao (
  ID_MOTIVO_ESTORNO_EXPEDICAO NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(100),
  ATIVO NUMBER(1),
  CONSTRAINT PK_MOTIVO_ESTORNO_EXPEDICAO PRIMARY KEY (ID_MOTIVO_ESTORNO_EXPEDICAO));
