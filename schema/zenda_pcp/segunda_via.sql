-- Second copies of box labels. Several copies of one box are kept, even two
-- by one operator and station within a second: each copy has its own id, from
-- zenda_pcp.sq_segunda_via when the writer gives none.
CREATE TABLE zenda_pcp.segunda_via (
  ID_LOTE_ENTRADA NUMBER(38) NOT NULL,
  ID_MOTIVO_SEGUNDA_VIA NUMBER(38),
  DATA_EMISSAO DATE NOT NULL,
  USUARIO_EMISSAO VARCHAR2(30) NOT NULL,
  ID_LOTE_SEGUNDA_VIA NUMBER(38),
  ESTACAO VARCHAR2(60) NOT NULL,
  ID_SEGUNDA_VIA NUMBER(38) DEFAULT (zenda_pcp.sq_segunda_via.NEXTVAL) NOT NULL,
  CONSTRAINT PK_SEGUNDA_VIA PRIMARY KEY (ID_SEGUNDA_VIA));
