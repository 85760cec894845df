-- Picking groups of the products. TODOS_DESTINOS: 1 when the group's
-- pallets may go to any of its destinations.
CREATE TABLE zenda_ven.grupo_picking (
  ID_GRUPO_PICKING NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(60),
  TODOS_DESTINOS NUMBER(1),
  CONSTRAINT PK_GRUPO_PICKING PRIMARY KEY (ID_GRUPO_PICKING));
