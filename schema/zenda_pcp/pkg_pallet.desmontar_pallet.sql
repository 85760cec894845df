-- Stand-in: breaks a pallet up: its live boxes leave it and the pallet is
-- finished ("E"). An unknown or already finished pallet is refused. The
-- second argument belongs to the business system and is not read here.
CREATE PROCEDURE zenda_pcp.pkg_pallet.desmontar_pallet(p_id_pallet IN NUMBER, p_opcao IN NUMBER) AS
INSERT INTO zenda_pcp.pallet_erro (MENSAGEM)
SELECT NULL FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM zenda_pcp.pallet p WHERE p.ID_PALLET = :p_id_pallet AND p.SITUACAO IN ('I', 'C'));
UPDATE zenda_pcp.lote_entrada SET ID_PALLET = NULL
 WHERE ID_PALLET = :p_id_pallet AND NVL(EXPEDIDO, 0) = 0 AND NVL(CANCELADO, 0) = 0;
UPDATE zenda_pcp.pallet SET SITUACAO = 'E', DATA_ENCERRAMENTO = SYSDATE, USUARIO_ENCERRAMENTO = USER
 WHERE ID_PALLET = :p_id_pallet
