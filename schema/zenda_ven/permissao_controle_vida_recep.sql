-- Users who may receive products past a third of their shelf life.
CREATE TABLE zenda_ven.permissao_controle_vida_recep (
  CODIGO_EMPRESA NUMBER(38) NOT NULL,
  USUARIO VARCHAR2(30) NOT NULL,
  CONSTRAINT PK_PERMISSAO_CONTROLE_VIDA_REC PRIMARY KEY (CODIGO_EMPRESA, USUARIO));
