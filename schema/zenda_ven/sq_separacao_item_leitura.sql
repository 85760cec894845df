-- Ids the picking terminals draw (GetSequence) before inserting into zenda_ven.separacao_item_leitura.
CREATE SEQUENCE zenda_ven.sq_separacao_item_leitura START WITH 100001;
