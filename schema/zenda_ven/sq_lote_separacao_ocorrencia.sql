-- Ids the picking terminals draw (GetSequence) before inserting into zenda_ven.lote_separacao_ocorrencia.
CREATE SEQUENCE zenda_ven.sq_lote_separacao_ocorrencia START WITH 100001;
