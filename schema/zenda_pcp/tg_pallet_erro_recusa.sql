-- Stand-in helper: a refusal recorded by a pallet procedure is raised with
-- its reason, as the business system's package raises its application error.
CREATE TRIGGER zenda_pcp.tg_pallet_erro_recusa BEFORE INSERT ON zenda_pcp.pallet_erro
FOR EACH ROW
BEGIN
  SELECT CASE NEW.MENSAGEM
           WHEN 'Pallet não encontrado!'
             THEN RAISE(ABORT, 'ORA-20001: Pallet não encontrado!')
           WHEN 'Pallet expedido/finalizado não pode ser desmontado!'
             THEN RAISE(ABORT, 'ORA-20001: Pallet expedido/finalizado não pode ser desmontado!')
           ELSE RAISE(ABORT, 'ORA-20001: Operação de pallet recusada!')
         END;
END;
