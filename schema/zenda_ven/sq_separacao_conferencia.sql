-- Ids the picking terminals draw (GetSequence) before inserting into zenda_ven.separacao_conferencia.
CREATE SEQUENCE zenda_ven.sq_separacao_conferencia START WITH 100001;
