-- Stand-in: the time between two dates, in days.
CREATE FUNCTION zenda.diferenca_data_hora(p_data_final IN DATE, p_data_inicial IN DATE) RETURN NUMBER AS
SELECT :p_data_final - :p_data_inicial FROM DUAL
