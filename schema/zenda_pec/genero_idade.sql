-- The age classes allowed for a gender; a gender without rows allows every age.
CREATE TABLE zenda_pec.genero_idade (
  ID_GENERO NUMBER(38) NOT NULL,
  ID_IDADE NUMBER(38) NOT NULL,
  CONSTRAINT PK_GENERO_IDADE PRIMARY KEY (ID_GENERO, ID_IDADE));
