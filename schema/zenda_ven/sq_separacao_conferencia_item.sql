-- Ids the picking terminals draw (GetSequence) before inserting into zenda_ven.separacao_conferencia_item.
CREATE SEQUENCE zenda_ven.sq_separacao_conferencia_item START WITH 100001;
