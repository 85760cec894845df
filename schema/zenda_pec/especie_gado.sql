-- Cattle species (genders): SEXO, the gender they belong to and the
-- product (SEQUENCIAL_PRODUTO) a carcass of the species becomes.
CREATE TABLE zenda_pec.especie_gado (
  ID_ESPECIE_GADO NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(60),
  SEXO VARCHAR2(1),
  ID_GENERO NUMBER(38),
  SEQUENCIAL_PRODUTO NUMBER(38),
  ATIVO NUMBER(1),
  CONSTRAINT PK_ESPECIE_GADO PRIMARY KEY (ID_ESPECIE_GADO));
