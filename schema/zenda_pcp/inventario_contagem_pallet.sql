-- Pallet counts: one pallet counted at one inventory address in one count,
-- with the volume and weight the operator confirmed.
CREATE TABLE zenda_pcp.inventario_contagem_pallet (
  ID_INVENTARIO_CONTAGEM_PALLET NUMBER(38) NOT NULL,
  ID_INVENTARIO_ENDERECO NUMBER(38),
  NUMERO_CONTAGEM NUMBER(10),
  ID_PALLET NUMBER(38),
  VOLUME NUMBER(12,3),
  PESO NUMBER(12,3),
  DATA_PRODUCAO DATE,
  DATA_VALIDADE DATE,
  CONSTRAINT PK_INVENTARIO_CONTAGEM_PALLET PRIMARY KEY (ID_INVENTARIO_CONTAGEM_PALLET));
