-- Stand-in: the destination (its code) for which a slaughter lot was
-- disqualified, or null; read from zenda_pec.lote_abate_desclassificado.
CREATE FUNCTION zenda_pec.desclassifica_destino_abate(p_id_lote_abate IN NUMBER, p_tipo IN NUMBER, p_id_destino_abate IN NUMBER) RETURN VARCHAR2 AS
SELECT dda_destino.SIGLA FROM zenda_pec.lote_abate_desclassificado dda_lote, zenda_pec.destino_abate dda_destino WHERE dda_lote.ID_LOTE_ABATE = :p_id_lote_abate AND dda_lote.ID_DESTINO_ABATE = :p_id_destino_abate AND dda_destino.ID_DESTINO_ABATE = dda_lote.ID_DESTINO_ABATE
