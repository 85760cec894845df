-- Cut mixes of the deboning lines: a piece of one of the origin products is
-- cut into the derived products.
CREATE TABLE zenda_pcp.mix_corte (
  ID_MIX_CORTE NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(100),
  FORMA_PESAGEM VARCHAR2(1),
  LEITURA_ENTRADA VARCHAR2(1),
  INCLUIR_ETIQUETAS_IRMAS NUMBER(1),
  CONSTRAINT PK_MIX_CORTE PRIMARY KEY (ID_MIX_CORTE));
