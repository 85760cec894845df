-- The companies each database user may work for, one row per user and
-- company (USUARIO upper case, as the database spells user names). The business system
-- keeps this as a view over the connected user; here USER cannot be used inside a view
-- (a view is translated once, when the database is built), so the rows carry the user
-- and statements that must see only the connected user's companies add
-- "t.usuario = USER".
CREATE TABLE zenda.empresas_permitidas (
  USUARIO VARCHAR2(30) NOT NULL,
  CODIGO_EMPRESA NUMBER(38) NOT NULL,
  CONSTRAINT PK_EMPRESAS_PERMITIDAS PRIMARY KEY (USUARIO, CODIGO_EMPRESA));
