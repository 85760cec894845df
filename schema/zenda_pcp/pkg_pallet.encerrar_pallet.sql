-- Stand-in: closes a pallet: the closing time and user are written and an
-- incomplete pallet becomes complete. An unknown pallet is refused with its
-- reason (zenda_pcp.pallet_erro).
CREATE PROCEDURE zenda_pcp.pkg_pallet.encerrar_pallet(p_id_pallet IN NUMBER) AS
INSERT INTO zenda_pcp.pallet_erro (MENSAGEM, ID_PALLET)
SELECT 'Pallet não encontrado!', :p_id_pallet FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM zenda_pcp.pallet p WHERE p.ID_PALLET = :p_id_pallet);
UPDATE zenda_pcp.pallet SET SITUACAO = CASE WHEN SITUACAO = 'I' THEN 'C' ELSE SITUACAO END,
       DATA_ENCERRAMENTO = SYSDATE, USUARIO_ENCERRAMENTO = USER
 WHERE ID_PALLET = :p_id_pallet
