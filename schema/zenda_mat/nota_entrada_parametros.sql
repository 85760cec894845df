-- Incoming-invoice parameters per company; RECEPCAO_FISICA "O": physical receiving required.
CREATE TABLE zenda_mat.nota_entrada_parametros (
  CODIGO_EMPRESA NUMBER(38) NOT NULL,
  RECEPCAO_FISICA VARCHAR2(1),
  CONSTRAINT PK_NOTA_ENTRADA_PARAMETROS PRIMARY KEY (CODIGO_EMPRESA));
