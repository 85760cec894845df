-- Barcode layouts: one per barcode length (CAMPO_CHAVE); the items say
-- where each value sits in a code of that length.
CREATE TABLE zenda_pcp.parametro_codigo_barras (
  ID_PARAMETRO_CODIGO_BARRAS NUMBER(38) NOT NULL,
  CAMPO_CHAVE NUMBER(10),
  DESCRICAO VARCHAR2(100),
  CONSTRAINT PK_PARAMETRO_CODIGO_BARRAS PRIMARY KEY (ID_PARAMETRO_CODIGO_BARRAS));
