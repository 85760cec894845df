-- Only the digits of a text, as a number (null when there are none).
CREATE FUNCTION zenda.so_numero(p_texto IN VARCHAR2) RETURN NUMBER AS
SELECT TO_NUMBER(REGEXP_REPLACE(:p_texto, '[^0-9]', '')) FROM DUAL
