-- Animal identification documents (DIA) listed on a transport permit: ear tag
-- number, sex, breed and age (declared in months, else from the birth date).
CREATE TABLE zenda_pec.dia (
  ID_DIA NUMBER(38) NOT NULL,
  ID_GTA NUMBER(38),
  NUMERO_DIA VARCHAR2(30),
  SEXO VARCHAR2(1),
  IDADE_MESES NUMBER(10),
  DATA_NASCIMENTO DATE,
  ID_RACA NUMBER(38),
  DESCLASSIFICADO NUMBER(1),
  CONSTRAINT PK_DIA PRIMARY KEY (ID_DIA));
