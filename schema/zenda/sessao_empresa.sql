-- Stand-in for the company the business system keeps current in a database
-- session (set by zenda.pkg_zenda.set_empresa); one row.
CREATE TABLE zenda.sessao_empresa (
  CODIGO_EMPRESA NUMBER(38) NOT NULL);
