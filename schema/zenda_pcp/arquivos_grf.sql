-- The files of a printer-graphics package, as printer-language text.
CREATE TABLE zenda_pcp.arquivos_grf (
  ID_ARQUIVOS_GRF NUMBER(38) NOT NULL,
  ID_PACOTE_GRF NUMBER(38),
  NOME_ARQUIVO VARCHAR2(100),
  ARQUIVO CLOB,
  CONSTRAINT PK_ARQUIVOS_GRF PRIMARY KEY (ID_ARQUIVOS_GRF));
