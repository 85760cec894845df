-- Quality control of receiving orders as the business system shows it.
CREATE VIEW zenda_mat.vw_brc_controle_qualidade AS
SELECT c.ID_BRC_CONTROLE_QUALIDADE, c.ID_RECEPCAO_PRODUTO, c.SITUACAO
  FROM zenda_mat.brc_controle_qualidade c
