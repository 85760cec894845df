-- Postal codes and the city each belongs to.
CREATE TABLE zenda_fin.cep (
  CEP VARCHAR2(10) NOT NULL,
  CODIGO_CIDADE NUMBER(38),
  CONSTRAINT PK_CEP PRIMARY KEY (CEP));
