-- Stand-in: the printed code of a separation lot (production date, product
-- code and the lot's daily number); the business system formats it by the
-- destination's FORMATACAO_LOTE.
CREATE FUNCTION zenda_pcp.pkg_lote_separacao.etiqueta_lote(p_data_lote IN DATE, p_codigo_produto IN VARCHAR2, p_sequencia_lote IN NUMBER, p_formatacao IN VARCHAR2) RETURN VARCHAR2 AS
SELECT TO_CHAR(:p_data_lote, 'DDMMYY') || '-' || :p_codigo_produto || '-' || LPAD(:p_sequencia_lote, 3, '0') FROM DUAL
