-- Stand-in: breaks a pallet up: its live boxes leave it and the pallet is
-- finished ("E"). An unknown or already finished pallet is refused with its
-- reason (zenda_pcp.pallet_erro). The second argument belongs to the
-- business system and is not read here.
CREATE PROCEDURE zenda_pcp.pkg_pallet.desmontar_pallet(p_id_pallet IN NUMBER, p_opcao IN NUMBER) AS
INSERT INTO zenda_pcp.pallet_erro (MENSAGEM, ID_PALLET)
SELECT 'Pallet não encontrado!', :p_id_pallet FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM zenda_pcp.pallet p WHERE p.ID_PALLET = :p_id_pallet);
INSERT INTO zenda_pcp.pallet_erro (MENSAGEM, ID_PALLET)
SELECT 'Pallet expedido/finalizado não pode ser desmontado!', p.ID_PALLET FROM zenda_pcp.pallet p
 WHERE p.ID_PALLET = :p_id_pallet AND NVL(p.SITUACAO, ' ') NOT IN ('I', 'C');
UPDATE zenda_pcp.lote_entrada SET ID_PALLET = NULL
 WHERE ID_PALLET = :p_id_pallet AND NVL(EXPEDIDO, 0) = 0 AND NVL(CANCELADO, 0) = 0;
UPDATE zenda_pcp.pallet SET SITUACAO = 'E', DATA_ENCERRAMENTO = SYSDATE, USUARIO_ENCERRAMENTO = USER
 WHERE ID_PALLET = :p_id_pallet
