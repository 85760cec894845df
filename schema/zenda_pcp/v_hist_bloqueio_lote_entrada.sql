-- Stand-in: the block history of stock lots, as the business system's view
-- gives it.
CREATE VIEW zenda_pcp.v_hist_bloqueio_lote_entrada AS
SELECT b.ID_LOTE_ENTRADA, b.CODIGO_SETOR, b.DESCRICAO_SETOR_INDUSTRIA, b.CODIGO_MOTIVO_BLOQUEIO,
       b.DESCRICAO_MOTIVO_BLOQUEIO, b.DATA_BLOQUEIO
  FROM zenda_pcp.bloqueio_lote_entrada b
