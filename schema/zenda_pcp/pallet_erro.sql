-- Stand-in helper: the pallet procedures refuse an unknown or finished pallet
-- by writing here (MENSAGEM is never null, so the write fails).
CREATE TABLE zenda_pcp.pallet_erro (
  MENSAGEM VARCHAR2(100) NOT NULL);
