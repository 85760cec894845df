-- Ids the picking terminals draw (GetSequence) before inserting into zenda_ven.separacao_ocorrencia.
CREATE SEQUENCE zenda_ven.sq_separacao_ocorrencia START WITH 100001;
