-- Printer-graphics packages (logos and images label templates use).
CREATE TABLE zenda_pcp.pacote_grf (
  ID_PACOTE_GRF NUMBER(38) NOT NULL,
  DESCRICAO VARCHAR2(100),
  CONSTRAINT PK_PACOTE_GRF PRIMARY KEY (ID_PACOTE_GRF));
