-- Stand-in helper: the pallet procedures record a refusal here, with the
-- reason in the operator's words; the write raises that reason
-- (tg_pallet_erro_recusa), so the refused command changes nothing.
CREATE TABLE zenda_pcp.pallet_erro (
  MENSAGEM VARCHAR2(100) NOT NULL,
  ID_PALLET NUMBER(38));
