-- Stand-in: a time span given in days, as hours.
CREATE FUNCTION zenda.horas(p_dias IN NUMBER) RETURN NUMBER AS
SELECT :p_dias * 24 FROM DUAL
