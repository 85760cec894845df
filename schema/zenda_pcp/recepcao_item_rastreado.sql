-- Tracked carcasses received from outside the plant, with the slaughter,
-- pH and maturation data of their origin.
CREATE TABLE zenda_pcp.recepcao_item_rastreado (
  ID_RECEPCAO_ITEM_RASTREADO NUMBER(38) NOT NULL,
  DATA_ABATE DATE,
  RESULTADO_CLASSIFICACAO VARCHAR2(2),
  MATURACAO_SANITARIA NUMBER(10),
  VALOR_PH NUMBER(5,2),
  CONSTRAINT PK_RECEPCAO_ITEM_RASTREADO PRIMARY KEY (ID_RECEPCAO_ITEM_RASTREADO));
