-- State of the production orders' hour history, read by the stand-ins of
-- zenda_pcp.pkg_historico_horas_tabela_pcp.
CREATE TABLE zenda_pcp.historico_horas_tabela_pcp (
  ID_TABELA_PCP NUMBER(38) NOT NULL,
  SITUACAO_TABELA_PCP VARCHAR2(30),
  SITUACAO_HISTORICO VARCHAR2(1),
  CONSTRAINT PK_HISTORICO_HORAS_TABELA_PCP PRIMARY KEY (ID_TABELA_PCP));
