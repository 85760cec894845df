-- First-in-first-out campaigns of a company: a band of validity ("F") or
-- production ("P") dates, or any stock ("C"), offered for a period.
CREATE TABLE zenda_ven.campanha_fifo (
  ID_CAMPANHA_FIFO NUMBER(38) NOT NULL,
  CODIGO_EMPRESA NUMBER(38),
  DESCRICAO VARCHAR2(100),
  ID_FAIXA_FIFO NUMBER(38),
  TIPO_FAIXA VARCHAR2(1),
  DATA_VIGENCIA_INICIAL DATE,
  DATA_VIGENCIA_FINAL DATE,
  CONSTRAINT PK_CAMPANHA_FIFO PRIMARY KEY (ID_CAMPANHA_FIFO));
