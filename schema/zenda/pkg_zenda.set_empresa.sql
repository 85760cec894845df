-- Stand-in: makes a company current (0: none). A text that is no number, or
-- a company that does not exist, is refused as the business system refuses it.
CREATE PROCEDURE zenda.pkg_zenda.set_empresa(p_codigo_empresa IN VARCHAR2) AS
DELETE FROM zenda.sessao_empresa;
INSERT INTO zenda.sessao_empresa (CODIGO_EMPRESA)
VALUES (NVL((SELECT e.CODIGO_EMPRESA FROM zenda_fis.empresa e WHERE e.CODIGO_EMPRESA = TO_NUMBER(:p_codigo_empresa)),
            DECODE(TO_NUMBER(:p_codigo_empresa), 0, 0, NULL)))
