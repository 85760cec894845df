-- Box-number settings per company: IMPRIME_EMPRESA = 1 when the box numbers
-- carry the plant code.
CREATE TABLE zenda_pcp.parametro_numero_etiqueta (
  CODIGO_EMPRESA NUMBER(38) NOT NULL,
  IMPRIME_EMPRESA NUMBER(1),
  CONSTRAINT PK_PARAMETRO_NUMERO_ETIQUETA PRIMARY KEY (CODIGO_EMPRESA));
