-- Sets the company of the database session for the business system's
-- triggers; nothing here depends on it.
CREATE PROCEDURE zenda.pkg_zenda.set_empresa(p_codigo_empresa IN NUMBER) AS
NULL;
