-- Inventory operations: how many counts an inventory plans, whether pallets
-- are counted as a whole, whether counts are tied to storage addresses, and
-- the one address the operation counts. TIPO_OPERACAO "R" counts boxes that
-- left stock, "I" takes counted boxes back into stock, "P" counts pallets of
-- one lot.
CREATE TABLE zenda_pcp.operacao_inventario (
  CODIGO_OPERACAO NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(100),
  NUMERO_CONTAGEM NUMBER(10),
  TIPO_OPERACAO VARCHAR2(1),
  REALIZAR_CONTAGEM_PALLET NUMBER(1),
  REALIZAR_CONTAGEM_ENDERECO NUMBER(1),
  ID_ENDERECO_ALMOXARIFADO NUMBER(38),
  CONSTRAINT PK_OPERACAO_INVENTARIO PRIMARY KEY (CODIGO_OPERACAO));
