-- Production orders as the deboning floor records them (ID_TABELA_PCP is the
-- production order number).
CREATE TABLE zenda_pcp.ordem_producao (
  ID_ORDEM_PRODUCAO NUMBER(38) NOT NULL,
  ID_TABELA_PCP NUMBER(38),
  CODIGO_EMPRESA NUMBER(38),
  DATA_ABATE DATE,
  CONSTRAINT PK_ORDEM_PRODUCAO PRIMARY KEY (ID_ORDEM_PRODUCAO));
