-- Rural properties the cattle come from, with their postal code.
CREATE TABLE zenda_pec.propriedade_rural (
  ID_PROPRIEDADE_RURAL NUMBER(38) NOT NULL,
  NOME VARCHAR2(100),
  CEP VARCHAR2(10),
  CONSTRAINT PK_PROPRIEDADE_RURAL PRIMARY KEY (ID_PROPRIEDADE_RURAL));
