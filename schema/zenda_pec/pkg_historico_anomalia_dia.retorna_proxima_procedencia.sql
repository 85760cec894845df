-- Stand-in: the destination a lot is downgraded to by the business system's
-- anomaly rules; none here, so the lot's own destination applies.
CREATE FUNCTION zenda_pec.pkg_historico_anomalia_dia.retorna_proxima_procedencia(p_tipo IN NUMBER, p_id IN NUMBER, p_id_lote_abate IN NUMBER) RETURN NUMBER AS
SELECT NULL FROM DUAL
