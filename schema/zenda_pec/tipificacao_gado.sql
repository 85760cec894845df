-- Cattle typifications (the carcass's commercial destination class) with their price discount.
CREATE TABLE zenda_pec.tipificacao_gado (
  ID_TIPIFICACAO_GADO NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(60),
  DESCONTO NUMBER(12,3),
  SIGLA VARCHAR2(5),
  ATIVO NUMBER(1),
  CONSTRAINT PK_TIPIFICACAO_GADO PRIMARY KEY (ID_TIPIFICACAO_GADO));
