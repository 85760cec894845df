-- An addressing row moves its box: the lot takes the row's chamber and
-- address. "S" (exit) takes the box off any address.
CREATE TRIGGER zenda_pcp.tg_enderecamento_caixa_move AFTER INSERT ON zenda_pcp.enderecamento_caixa
FOR EACH ROW
BEGIN
  UPDATE zenda_pcp.lote_entrada
     SET ID_CAMARA = CASE WHEN NEW.OPERACAO = 'S' THEN NULL ELSE NEW.ID_CAMARA END,
         ID_ENDERECO_ALMOXARIFADO = CASE WHEN NEW.OPERACAO = 'S' THEN NULL ELSE NEW.ID_ENDERECO_ALMOXARIFADO END
   WHERE ID_LOTE_ENTRADA = NEW.ID_LOTE_ENTRADA;
END;
