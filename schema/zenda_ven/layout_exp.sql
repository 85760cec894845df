-- Label templates: the query that yields the label data (SQL, with :named
-- parameters) and the ZPL body with <<COLUMN>> placeholders. Only rows with NOVO_LAYOUT = 1 are read.
CREATE TABLE zenda_ven.layout_exp (
  ID_LAYOUT_EXP NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(100),
  SQL VARCHAR2(4000),
  LAYOUT_ETIQUETA CLOB,
  LAYOUT_ETIQUETA_300DPI CLOB,
  LAYOUT_ETIQUETA_600DPI CLOB,
  ATIVO NUMBER(1),
  NOVO_LAYOUT NUMBER(1),
  CONSTRAINT PK_LAYOUT_EXP PRIMARY KEY (ID_LAYOUT_EXP));
