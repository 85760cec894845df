-- The catalogue of the fields a supplier label can carry, with the default
-- format each is read with.
CREATE VIEW zenda_ven.v_etiqueta_terceiros_campos AS
SELECT 'NUMERO_CAIXA' CAMPO, 'Número da caixa' DESCRICAO, NULL FORMATO_PADRAO FROM DUAL
UNION ALL SELECT 'PESO', 'Peso', '0.000' FROM DUAL
UNION ALL SELECT 'DATA_PRODUCAO', 'Data de produção', 'DDMMYY' FROM DUAL
UNION ALL SELECT 'DATA_VALIDADE', 'Data de validade', 'DDMMYY' FROM DUAL
UNION ALL SELECT 'CODIGO_MATERIAL', 'Código do material', NULL FROM DUAL
UNION ALL SELECT 'NUMERO_LOTE', 'Número do lote', NULL FROM DUAL
UNION ALL SELECT 'QUANTIDADE', 'Quantidade de peças', '0' FROM DUAL
