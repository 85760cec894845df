-- The production lines each database user may work on.
CREATE TABLE zenda_pcp.usuario_linha_producao (
  USUARIO VARCHAR2(30) NOT NULL,
  ID_LINHA_PRODUCAO NUMBER(38) NOT NULL,
  CONSTRAINT PK_USUARIO_LINHA_PRODUCAO PRIMARY KEY (USUARIO, ID_LINHA_PRODUCAO));
